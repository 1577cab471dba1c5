// The batch run against the reference service over HTTPS: results written beside their
// sources in the sources' own form, each part paid once, one history entry per file; a
// request without reply retried and then the file given up; a refusal pausing the batch;
// and the writer's choice for an output that is there already.
#include <gtest/gtest.h>

#include <mutex>

#include "batch_test_support.h"
#include "signed_in_session.h"
#include "support/reference_service.h"
#include "support/temp_folder.h"
#include "web/service_api.h"
#include "workspace/batch/batch_run.h"
#include "workspace/batch/output_naming.h"
#include "workspace/history_store.h"

namespace {

namespace fs = std::filesystem;
using workspace::batch::BatchQueue;
using workspace::batch::ExistingOutput;
using workspace::batch::FileState;
using workspace::batch::LineBreaks;
using workspace::batch::RunEnd;
using workspace::batch::TextEncoding;
using workspace::batch::TextFileFormat;

// Records what the run tells its view so a test can check it afterwards, and answers every
// question about an existing output with whatever `answer` holds.
class RecordingView : public workspace::batch::BatchView {
 public:
  // Each part_started call is kept as a (part, total) pair, in the order the run reports them.
  void part_started(long long, int part, int total) override { parts_seen.emplace_back(part, total); }
  void file_changed(const workspace::batch::QueuedFile& file) override { states.push_back(file.state); }
  void progress(long done, long left, std::chrono::milliseconds) override {
    last_done = done;
    last_left = left;
  }
  // Every path the run asks about is recorded so a test can count the questions, and the reply is
  // the answer the test set beforehand.
  ExistingOutput existing_output(const fs::path& path) override {
    asked.push_back(path);
    return answer;
  }

  // Skip by default, so a run that asks when no answer was set leaves the writer's file untouched.
  ExistingOutput answer = ExistingOutput::Skip;
  std::vector<fs::path> asked;
  std::vector<std::pair<int, int>> parts_seen;
  std::vector<FileState> states;
  // Minus one in both means progress was never reported; a finished run reports zero left.
  long last_done = -1, last_left = -1;
};

// Each test gets its own reference service, a session signed in as the VIP user, and a fresh
// temporary folder that holds the queue and history databases.
class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The origin is switched before signing in, so the sign-in and every later request go to this
    // test's service.
    web::service::override_origin_for_testing(svc_.origin());
    session_ = workspace_test::new_signed_in_session(svc_, testsupport::kVipUser, testsupport::kVipPassword);
    settings_.account = "vip";
    settings_.mode = 2;
    // Three short waits keep the retry test fast: a part whose every try fails is sent four times,
    // one first try plus one per wait.
    settings_.retry_waits = {std::chrono::milliseconds(10), std::chrono::milliseconds(20),
                             std::chrono::milliseconds(40)};
  }
  void TearDown() override { svc_.clear_faults(); }

  // Every call uses fresh controls with the fixture's queue, history and settings, so a second
  // call in one test takes up whatever is still unfinished in the same queue.
  workspace::batch::RunOutcome run(RecordingView& view) {
    workspace::batch::BatchControls controls;
    return workspace::batch::run_batch(queue_, &history_, *session_, settings_, controls, view);
  }

  fs::path write(const std::string& name, const std::string& utf8, const TextFileFormat& format) {
    // Building the path from a u8string makes the name's bytes count as UTF-8 on every platform,
    // which the Chinese file names need.
    const fs::path path = folder_.path() / fs::path(std::u8string(name.begin(), name.end()));
    batch_test::write_bytes(path, batch_test::encoded(utf8, format));
    return path;
  }

  testsupport::ReferenceService svc_;
  std::shared_ptr<shell::SessionState> session_;
  testsupport::TempFolder folder_{"batch-run"};
  // Members are built in declaration order, so folder_ exists before the queue and the history
  // open their databases inside it.
  BatchQueue queue_{(folder_.path() / "batch.sqlite").string()};
  workspace::HistoryStore history_{(folder_.path() / "history.sqlite").string()};
  workspace::batch::BatchSettings settings_;
};

TEST_F(BatchRun, eachResultIsWrittenBesideItsSourceInItsOwnFormAndEachPartIsPaidOnce) {
  struct Source {
    std::string name;
    long chars;
    TextFileFormat format;
  };
  const std::vector<Source> sources = {
      {"长文章.txt", 4500, {TextEncoding::Utf8, LineBreaks::Lf}},
      {"gbk.txt", 700, {TextEncoding::Gb18030, LineBreaks::CrLf}},
      {"utf16.txt", 300, {TextEncoding::Utf16LeWithBom, LineBreaks::CrLf}},
      {"be.txt", 250, {TextEncoding::Utf16BeWithBom, LineBreaks::Cr}},
      {"bom.txt", 120, {TextEncoding::Utf8WithBom, LineBreaks::CrLf}},
  };
  std::vector<fs::path> paths;
  // Each source is written in its own format, and its output must come back in that same form.
  for (const Source& source : sources) paths.push_back(write(source.name, batch_test::article_of(source.chars), source.format));
  const std::vector<long long> ids = batch_test::enqueue(queue_, "vip", paths);
  // The cost is reckoned from the queued parts before the run, one point per started hundred
  // characters of each part.
  const long cost = batch_test::points_of(queue_, ids);
  const long points_before = svc_.points("vip");

  RecordingView view;
  const workspace::batch::RunOutcome outcome = run(view);
  EXPECT_EQ(outcome.end, RunEnd::Finished);
  EXPECT_EQ(svc_.points("vip"), points_before - cost);
  // No part exceeds 2000 characters, so the 4500-character file takes three requests and each of
  // the four shorter files takes one: 3 + 4 = 7.
  EXPECT_EQ(outcome.requests, 3 + 4);  // the long one in three parts
  EXPECT_EQ(view.last_left, 0);
  // No output existed beforehand, so the view is never asked.
  EXPECT_TRUE(view.asked.empty());

  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(sources[i].name);
    const auto file = queue_.file(ids[i]);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->state, FileState::Done) << file->message;
    EXPECT_GT(file->rate_percent, 0);
    // One send per part means no retry happened and nothing was paid twice.
    for (const workspace::batch::QueuedPart& part : queue_.parts(ids[i])) EXPECT_EQ(part.sends, 1);
    // An empty folder puts the output beside its source.
    const fs::path output = workspace::batch::output_path(paths[i], {});
    EXPECT_EQ(workspace::batch::path_from_stored(file->output), output);
    const std::string bytes = batch_test::read_bytes(output);
    const workspace::batch::DecodedTextFile decoded = workspace::batch::decode_text_file(bytes);
    ASSERT_TRUE(decoded.readable) << decoded.failure;
    EXPECT_EQ(decoded.format, sources[i].format);
    // The whole result, in the source's encoding and line breaks, byte for byte.
    std::string joined;
    for (const workspace::batch::QueuedPart& part : queue_.parts(ids[i])) joined += *part.result;
    // The stored results are joined in part order, read as GBK and encoded in the source's format;
    // the output file must equal this byte for byte.
    EXPECT_EQ(bytes, workspace::batch::encode_text_file(text::multibyte_to_wide(joined, text::kCodePageGbk),
                                                        sources[i].format));
    // The output's text differs from the source's, so the service's rewrite replaced it.
    EXPECT_NE(decoded.text, workspace::batch::decode_text_file(batch_test::read_bytes(paths[i])).text);
  }
  const std::vector<workspace::HistoryEntry> entries = history_.list("vip", {}, 50);
  ASSERT_EQ(entries.size(), sources.size());
  // The last entry listed belongs to the first file queued, and its before_count is that file's
  // whole character count.
  EXPECT_EQ(entries.back().before_count, queue_.file(ids[0])->chars);
  EXPECT_EQ(entries.back().mode, 2);
  EXPECT_EQ(queue_.unfinished_count("vip"), 0);
}

// The fault makes the service break off its reply; with three retry waits, a part is sent at most
// four times.
TEST_F(BatchRun, aRequestWithoutReplyIsRetriedThreeTimesThenTheFileFailsAndTheNextGoesOn) {
  const std::string path = web::service::kRewriteVip.path;
  const fs::path first = write("a.txt", batch_test::article_of(150), {});
  const fs::path second = write("b.txt", batch_test::article_of(150), {});
  const std::vector<long long> ids = batch_test::enqueue(queue_, "vip", {first, second});

  // Two replies broken off: the third try goes through.
  svc_.set_fault(path, "break", 0, 2);
  RecordingView view;
  EXPECT_EQ(run(view).end, RunEnd::Finished);
  EXPECT_EQ(queue_.file(ids[0])->state, FileState::Done);
  // Two broken replies and then success on the third try: sends counts every try, so it is 3.
  EXPECT_EQ(queue_.parts(ids[0])[0].sends, 3);

  // Four broken off: the file fails with the reason, the next one is done.
  const fs::path third = write("c.txt", batch_test::article_of(150), {});
  const fs::path fourth = write("d.txt", batch_test::article_of(150), {});
  // a.txt and b.txt are already Done, so this run has only c.txt and d.txt left.
  const std::vector<long long> more = batch_test::enqueue(queue_, "vip", {third, fourth});
  // The four breaks use up all four sends of c.txt, so d.txt's request goes through.
  svc_.set_fault(path, "break", 0, 4);
  EXPECT_EQ(run(view).end, RunEnd::Finished);
  const auto failed = queue_.file(more[0]);
  EXPECT_EQ(failed->state, FileState::Failed);
  EXPECT_FALSE(failed->message.empty());
  EXPECT_EQ(queue_.parts(more[0])[0].sends, 4);
  // A failed file writes no output.
  EXPECT_FALSE(fs::exists(workspace::batch::output_path(third, {})));
  EXPECT_EQ(queue_.file(more[1])->state, FileState::Done);
  // rfind at position 0 is a starts-with test: a failed file's caption opens with the failure
  // prefix.
  EXPECT_EQ(workspace::batch::state_caption(*failed).rfind("失败：", 0), 0u);
}

TEST_F(BatchRun, aRefusalForWantOfPointsPausesTheBatchAndItGoesOnLater) {
  const fs::path first = write("a.txt", batch_test::article_of(150), {});
  const fs::path second = write("b.txt", batch_test::article_of(350), {});
  const std::vector<long long> ids = batch_test::enqueue(queue_, "vip", {first, second});
  // One point per started hundred characters: 150 characters cost 2 and 350 cost 4, so 3 points
  // pay for the first and leave 1, and the second is refused.
  svc_.set_points("vip", 3);  // the first file's 2 points, not the second's 4

  RecordingView view;
  const workspace::batch::RunOutcome refused = run(view);
  EXPECT_EQ(refused.end, RunEnd::Refused);
  EXPECT_NE(refused.message, "");
  EXPECT_EQ(queue_.file(ids[0])->state, FileState::Done);
  // The refused file stays Working, not Failed, so it counts as unfinished and the next run takes
  // it up.
  EXPECT_EQ(queue_.file(ids[1])->state, FileState::Working);
  EXPECT_EQ(queue_.unfinished_count("vip"), 1);
  // The refused request is not charged: 3 - 2 = 1.
  EXPECT_EQ(svc_.points("vip"), 1);

  svc_.set_points("vip", 100);
  EXPECT_EQ(run(view).end, RunEnd::Finished);
  EXPECT_EQ(queue_.file(ids[1])->state, FileState::Done);
  // Only the second file is paid on the later run: 100 - 4 = 96.
  EXPECT_EQ(svc_.points("vip"), 96);
}

// Before each run both the unnumbered output and the one numbered 2 exist, so a numbered save must
// land on number 3.
TEST_F(BatchRun, anOutputThatIsThereAlreadyIsOverwrittenSkippedOrNumberedAsTheWriterChooses) {
  struct Case {
    const char* name;
    ExistingOutput setting;
    ExistingOutput answer;  // when the setting is to ask
    bool asked;
    FileState state;
    const char* output_name;  // where the result goes; empty when nowhere
  };
  const std::vector<Case> cases = {
      {"overwrite", ExistingOutput::Overwrite, ExistingOutput::Skip, false, FileState::Done, "overwrite_改写.txt"},
      {"skip", ExistingOutput::Skip, ExistingOutput::Overwrite, false, FileState::Skipped, ""},
      {"numbered", ExistingOutput::SaveNumbered, ExistingOutput::Skip, false, FileState::Done, "numbered_改写(3).txt"},
      {"ask-skip", ExistingOutput::Ask, ExistingOutput::Skip, true, FileState::Skipped, ""},
      {"ask-over", ExistingOutput::Ask, ExistingOutput::Overwrite, true, FileState::Done, "ask-over_改写.txt"},
  };
  // settings_ is a fixture member, so each case sets on_existing itself; the earlier cases' files
  // are finished, so each run handles only the file just queued.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = write(std::string(c.name) + ".txt", batch_test::article_of(120), {});
    const fs::path existing = workspace::batch::output_path(source, {});
    batch_test::write_bytes(existing, "the writer's own file");
    // Number 2 is taken too, so the free number the run finds for a numbered save is 3.
    batch_test::write_bytes(workspace::batch::output_path(source, {}, 2), "another one");
    const long long id = batch_test::enqueue(queue_, "vip", {source})[0];
    settings_.on_existing = c.setting;
    RecordingView view;
    view.answer = c.answer;
    // Skipping a file still ends the run as Finished.
    EXPECT_EQ(run(view).end, RunEnd::Finished);
    // Only the Ask setting consults the view; the other settings act without asking.
    EXPECT_EQ(view.asked.size(), c.asked ? 1u : 0u);
    const auto file = queue_.file(id);
    EXPECT_EQ(file->state, c.state);
    const std::string expected_name = c.output_name;
    if (expected_name.empty()) {
      // A skipped file leaves the writer's own file as it was.
      EXPECT_EQ(batch_test::read_bytes(existing), "the writer's own file");
      EXPECT_EQ(queue_.parts(id)[0].sends, 0);  // nothing paid for a skipped file
    } else {
      // The expected name is turned into a path the same way write() does, through u8string.
      const fs::path written = folder_.path() / fs::path(std::u8string(expected_name.begin(), expected_name.end()));
      EXPECT_EQ(workspace::batch::path_from_stored(file->output), written);
      EXPECT_TRUE(workspace::batch::decode_text_file(batch_test::read_bytes(written)).readable);
      EXPECT_NE(batch_test::read_bytes(written), "the writer's own file");
    }
  }
}

}  // namespace
