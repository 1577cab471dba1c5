/*
 * Drives the batch: run_batch walks the account's unfinished queued files in queue order, picks or
 * reuses each file's output path, sends each part that has no stored result through send_part one
 * request at a time, and hands a file whose parts all have results to complete_file, which writes
 * the output, adds the history entry and marks the file done. One RunProgress is shared by all of
 * these to report requests made and parts left. The stop and pause flags are checked between files
 * and between parts, and stop is also checked during retry waits, so the run can end at those
 * points and the next run goes on from what the queue holds. state_caption turns a queue row into
 * the file list's status text.
 */
#include "workspace/batch/batch_run.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>

#include "shell/code_pages.h"
#include "shell/user_file_save.h"
#include "workspace/article_rules.h"
#include "workspace/batch/file_preparation.h"
#include "workspace/history_store.h"
#include "workspace/rewrite.h"
#include "workspace/rewrite_changes.h"

namespace workspace::batch {
namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock milliseconds since the epoch for history timestamps; the steady Clock used for waits
// and mean times has no fixed epoch.
long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// An error while checking counts as taken, so an output that cannot be checked goes to the
// writer's choice instead of being used as free.
bool path_taken(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error) || error;
}

std::string display_name(const std::filesystem::path& path) { return stored_path(path.filename()); }

// Sleeps `wait`, ending early when the writer stops the batch.
void wait_unless_stopped(std::chrono::milliseconds wait, const BatchControls& controls) {
  // Polls stop every 20 ms, so a stop ends a retry wait within about that much; pause is not
  // checked here, so a paused run still finishes the current part's retries.
  const Clock::time_point until = Clock::now() + wait;
  while (!controls.stop.load() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Counts the requests of the run and the parts still to send, for the progress line.
class RunProgress {
 public:
  // `left` starts as the parts still without a result across the unfinished files.
  RunProgress(BatchView& view, long left) : view_(view), left_(left), started_(Clock::now()) {}
  void request_made() { ++made_; }
  void part_done() {
    if (left_ > 0) --left_;
    report();
  }
  void parts_dropped(long count) {
    // Subtracts a failed or skipped file's remaining parts, never going below zero: left 3, count
    // 5 gives 0.
    left_ = left_ > count ? left_ - count : 0;
    report();
  }
  void report() {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_);
    // Mean time per request, retries included: 30000 ms over 12 requests reports 2500 ms; with no
    // request yet it reports 0 instead of dividing by zero.
    view_.progress(made_, left_, made_ > 0 ? spent / made_ : std::chrono::milliseconds(0));
  }
  long made() const { return made_; }

 private:
  BatchView& view_;
  long made_ = 0;
  long left_ = 0;
  Clock::time_point started_;
};

// Stored goes on to the next part, FileFailed ends only this file, and the other three end the
// whole run.
enum class PartEnd { Stored, FileFailed, Stopped, Refused, QueueFailed };

struct PartResult {
  PartEnd end = PartEnd::Stored;
  std::string message;  // GBK
  std::string text;     // GBK, the stored result

  PartResult(PartEnd how, std::string why, std::string result = {})
      : end(how), message(std::move(why)), text(std::move(result)) {}
};

// One part: counted, sent, and retried when no reply came, until a result is stored.
PartResult send_part(BatchQueue& queue, shell::SessionState& session, const QueuedFile& file, int part,
                     const std::string& text, bool is_vip, const BatchSettings& settings, BatchControls& controls,
                     BatchView& view, RunProgress& progress) {
  // Each attempt marks the part as sending before its request; with the three default retry waits
  // at most four requests go out for one part (attempts 0 to 3).
  for (std::size_t attempt = 0;; ++attempt) {
    if (!queue.mark_sending(file.id, part)) return {PartEnd::QueueFailed, text::gbk("批量改写的队列无法写入")};
    view.step(BatchStep::PartCounted, file.id, part);
    // Given the stop flag so the request can end early; a stopped request's text is never stored.
    const RewriteOutcome outcome = rewrite_request(session.cookies, text, file.mode, is_vip, &controls.stop);
    // Counted whether or not the service accepted it, which is why RunOutcome.requests includes
    // retries.
    progress.request_made();
    if (outcome.stopped) return {PartEnd::Stopped, {}};
    if (outcome.accepted) {
      // The result is stored before returning, so a later run finds part.result set and skips this
      // part.
      if (!queue.store_result(file.id, part, outcome.text))
        return {PartEnd::QueueFailed, text::gbk("批量改写的队列无法写入")};
      view.step(BatchStep::ResultStored, file.id, part);
      return {PartEnd::Stored, {}, outcome.text};
    }
    // Only the service's own refusal (points, sign-in) names a page to open: no retry helps.
    if (!outcome.page_to_open.empty()) return {PartEnd::Refused, outcome.failure_message};
    // An empty retry_waits means a part fails on its first unanswered request.
    if (attempt >= settings.retry_waits.size()) return {PartEnd::FileFailed, outcome.failure_message};
    wait_unless_stopped(settings.retry_waits[attempt], controls);
    // A stop during the wait ends the run without another request.
    if (controls.stop.load()) return {PartEnd::Stopped, {}};
  }
}

// Where the file's result goes; nothing when the writer chose to skip it.
std::optional<std::filesystem::path> choose_output(const QueuedFile& file, const BatchSettings& settings,
                                                   BatchView& view) {
  const std::filesystem::path source = path_from_stored(file.source);
  const std::filesystem::path folder = path_from_stored(file.output_folder);
  std::filesystem::path output = output_path(source, folder);
  if (!path_taken(output)) return output;
  const ExistingOutput choice =
      settings.on_existing == ExistingOutput::Ask ? view.existing_output(output) : settings.on_existing;
  switch (choice) {
    case ExistingOutput::Overwrite: return output;
    case ExistingOutput::SaveNumbered: return first_free_numbered_path(source, folder, path_taken);
    // A view that answers Ask is treated as Skip.
    case ExistingOutput::Ask:
    case ExistingOutput::Skip: break;
  }
  return std::nullopt;
}

// Writes the queue first, then rereads the row so the view gets the stored state; the view is not
// told when the row cannot be read, and the result is the queue write's success.
bool finish(BatchQueue& queue, BatchView& view, long long id, FileState state, const std::string& message_utf8,
            int rate = 0) {
  const bool ok = queue.finish_file(id, state, message_utf8, rate);
  if (const std::optional<QueuedFile> now = queue.file(id)) view.file_changed(*now);
  return ok;
}

// A run that ended after adding the file's entry and before marking the file done left the
// entry's time in the queue: the entry is among the account's newest.
bool already_in_history(HistoryStore& history, const QueuedFile& file, const std::string& after) {
  // A zero time means no entry time was noted for this file, so no entry can exist yet.
  if (file.history_time_ms == 0) return false;
  // Only the account's 50 newest entries are searched; a match needs both the noted time and the
  // same result text.
  for (const HistoryEntry& entry : history.list(file.account, {}, 50)) {
    if (entry.time_ms == file.history_time_ms && entry.after == after) return true;
  }
  return false;
}

// All parts have their results: the output in the source's form, the history, then done.
void complete_file(BatchQueue& queue, HistoryStore* history, const QueuedFile& file,
                   const std::vector<QueuedPart>& parts, BatchView& view) {
  std::string before, after;
  // run_batch calls this only when no part failed, so every part has its result; parts are joined
  // in order.
  for (const QueuedPart& part : parts) {
    before += part.text;
    after += part.result.value_or(std::string());
  }
  // Results are GBK; they go to UTF-16 and then back out in the source's detected encoding and
  // line breaks.
  const std::u16string result = text::multibyte_to_wide(after, text::kCodePageGbk);
  const shell::SaveResult saved =
      shell::save_user_file(path_from_stored(file.output), encode_text_file(result, file.format));
  // A failed save marks the file Failed before any history entry is added.
  if (!saved.saved()) {
    finish(queue, view, file.id, FileState::Failed, "无法写入 " + display_name(path_from_stored(file.output)));
    return;
  }
  // File-level steps are reported with the last part's 0-based index.
  view.step(BatchStep::OutputWritten, file.id, file.part_count - 1);
  const int rate = compare_rewrite(before, after).rate_percent;
  if (history != nullptr && !already_in_history(*history, file, after)) {
    HistoryEntry entry;
    entry.time_ms = now_ms();
    // The time is noted in the queue before the entry is added: a run ending between the add and
    // the done mark then finds the entry next time and does not add it twice.
    queue.note_history_time(file.id, entry.time_ms);
    entry.account = file.account;
    entry.mode = file.mode;
    entry.before = before;
    entry.after = after;
    entry.before_count = text::char_count(before);
    entry.after_count = text::char_count(after);
    entry.rate_percent = rate;
    history->add(entry);
    view.step(BatchStep::HistoryAdded, file.id, file.part_count - 1);
  }
  // Done is marked only after the output and history, so an earlier end leaves the file unfinished
  // and it is completed again later.
  finish(queue, view, file.id, FileState::Done, {}, rate);
  view.step(BatchStep::FileFinished, file.id, file.part_count - 1);
}

long parts_left(const std::vector<QueuedFile>& files) {
  long left = 0;
  for (const QueuedFile& file : files) {
    // E.g. a Working file with 5 parts and 2 done adds 3.
    if (unfinished(file.state)) left += file.part_count - file.parts_done;
  }
  return left;
}

}  // namespace

RunOutcome run_batch(BatchQueue& queue, HistoryStore* history, shell::SessionState& session,
                     const BatchSettings& settings, BatchControls& controls, BatchView& view) {
  RunOutcome outcome;
  // Nothing is sent when the queue cannot be opened, and requests stays 0.
  if (!queue.open()) {
    outcome.end = RunEnd::QueueUnusable;
    outcome.message = text::gbk("批量改写的队列文件无法使用");
    return outcome;
  }
  // Read once; the whole run uses the same VIP status.
  const bool is_vip = session.is_vip.load() == 1;
  // The file list is read once, so files added to the queue during the run are not in this list.
  const std::vector<QueuedFile> files = queue.files(settings.account);
  RunProgress progress(view, parts_left(files));
  progress.report();
  // Every later return goes through this, so the outcome always carries the requests made so far.
  auto ended = [&](RunEnd end, std::string message = {}) {
    outcome.end = end;
    outcome.message = std::move(message);
    outcome.requests = progress.made();
    return outcome;
  };

  for (const QueuedFile& listed : files) {
    if (!unfinished(listed.state)) continue;
    // Stop is checked before pause, and both only between files here.
    if (controls.stop.load()) return ended(RunEnd::Stopped);
    if (controls.pause.load()) return ended(RunEnd::Paused);
    QueuedFile file = listed;
    // An output is chosen for Waiting files and for any file without a stored output; a file
    // already started keeps its path, so a resumed file writes to the same place.
    if (file.state == FileState::Waiting || file.output.empty()) {
      const std::optional<std::filesystem::path> output = choose_output(file, settings, view);
      if (!output) {
        // A skipped file's remaining parts leave the progress count before it is marked Skipped.
        progress.parts_dropped(file.part_count - file.parts_done);
        finish(queue, view, file.id, FileState::Skipped,
               "已有 " + display_name(output_path(path_from_stored(file.source), path_from_stored(file.output_folder))));
        continue;
      }
      file.output = stored_path(*output);
      // Only files not started yet take the run's mode; a resumed file keeps the mode its earlier
      // parts used.
      if (file.state == FileState::Waiting) file.mode = allowed_mode(settings.mode, is_vip).mode;
      // Output and mode reach the queue before any request for the file goes out.
      if (!queue.start_file(file.id, file.output, file.mode))
        return ended(RunEnd::QueueUnusable, text::gbk("批量改写的队列无法写入"));
      file.state = FileState::Working;
      view.file_changed(file);
    }

    // Parts are reread from the queue so results stored by earlier runs are used.
    std::vector<QueuedPart> parts = queue.parts(file.id);
    const int total = static_cast<int>(parts.size());
    bool failed = false;
    for (int i = 0; i < total && !failed; ++i) {
      QueuedPart& part = parts[static_cast<std::size_t>(i)];
      // A stored result is never paid for again.
      if (part.result) continue;
      if (controls.stop.load()) return ended(RunEnd::Stopped);
      if (controls.pause.load()) return ended(RunEnd::Paused);
      view.part_started(file.id, i + 1, total);
      const PartResult sent =
          send_part(queue, session, file, i, part.text, is_vip, settings, controls, view, progress);
      switch (sent.end) {
        case PartEnd::Stored:
          part.result = sent.text;
          progress.part_done();
          break;
        case PartEnd::FileFailed:
          // Drops the current part and those after it: total 5, failing at i 2 drops 3.
          progress.parts_dropped(total - i);
          // The queue keeps messages in UTF-8, while PartResult carries GBK.
          finish(queue, view, file.id, FileState::Failed, text::gbk_to_utf8(sent.message));
          failed = true;
          break;
        case PartEnd::Stopped: return ended(RunEnd::Stopped);
        // The run ends without marking the file, so it stays unfinished for a later run.
        case PartEnd::Refused: return ended(RunEnd::Refused, sent.message);
        case PartEnd::QueueFailed: return ended(RunEnd::QueueUnusable, sent.message);
      }
    }
    // Only a file whose every part now has a result gets its output written.
    if (!failed) complete_file(queue, history, file, parts, view);
  }
  return ended(RunEnd::Finished);
}

std::string state_caption(const QueuedFile& file, int current_part) {
  switch (file.state) {
    case FileState::Waiting: return "等待";
    case FileState::Working: {
      // Without a current part, shows the next one after those done, capped at the total: 5 parts
      // with 5 done shows 5/5, not 6/5.
      const int part = current_part > 0 ? current_part : std::min(file.parts_done + 1, file.part_count);
      return "改写中 第 " + std::to_string(part) + "/" + std::to_string(file.part_count) + " 段";
    }
    case FileState::Done: return "完成 改写率 " + std::to_string(file.rate_percent) + "%";
    case FileState::Failed: return "失败：" + file.message;
    case FileState::Skipped: return "跳过：" + file.message;
  }
  // Reached only for a state value outside the listed ones.
  return {};
}

}  // namespace workspace::batch
