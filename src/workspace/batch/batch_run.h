// The batch run: the queue's files one after another, their parts one request at a time
// (the service is paid per request and the session is one). Every step is on disk before
// the next: a part is counted before its request goes out and its result stored as soon as
// it comes, the output written in full beside the source, the history entry added, and only
// then the file marked done. A run that ends any way at all (pause, stop, a crash, the
// program ended) goes on later from the queue without paying again for a stored result.
//
// Plain code behind a view, like the rewrite pass: the window or a test is reached only
// through BatchView, and every call comes from the thread running the batch.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/session_state.h"
#include "workspace/batch/batch_queue.h"
#include "workspace/batch/output_naming.h"

namespace workspace {
class HistoryStore;
}

namespace workspace::batch {

// The steps of a paid request and of a file's ending, in order, told to the view as each
// is on disk (the recovery test ends the program at each one).
enum class BatchStep { PartCounted, ResultStored, OutputWritten, HistoryAdded, FileFinished };

class BatchView {
 public:
  virtual ~BatchView() = default;
  // File `file_id` is on part `part` (1-based) of `total`.
  virtual void part_started(long long file_id, int part, int total) = 0;
  // The file's state changed (its queue row as it is now).
  virtual void file_changed(const QueuedFile& file) = 0;
  // Requests made in this run, requests still to make, and the mean time of one so far.
  virtual void progress(long requests_done, long requests_left, std::chrono::milliseconds per_request) = 0;
  // The output `path` is there already and the writer's choice is to be asked: waits.
  virtual ExistingOutput existing_output(const std::filesystem::path& path) = 0;
  // A step of the run reached the disk.
  virtual void step(BatchStep /*step*/, long long /*file_id*/, int /*part*/) {}
};

struct BatchControls {
  std::atomic<bool> pause{false};  // finish the current request, then end the run as paused
  std::atomic<bool> stop{false};   // end now, the current request abandoned
};

struct BatchSettings {
  std::string account;                          // GBK
  int mode = 0;                                 // for files not started yet
  ExistingOutput on_existing = ExistingOutput::Ask;
  // Waits before the retries of a request that got no reply (3 retries, growing).
  std::vector<std::chrono::milliseconds> retry_waits{std::chrono::seconds(2), std::chrono::seconds(5),
                                                     std::chrono::seconds(10)};
};

enum class RunEnd { Finished, Paused, Stopped, Refused, QueueUnusable };

struct RunOutcome {
  RunEnd end = RunEnd::Finished;
  std::string message;  // GBK: the service's refusal, or why the queue could not be used
  long requests = 0;    // requests made in this run (retries included)
};

// Runs every unfinished file of the account in `queue`, in the order added. The history
// gets one entry per finished file (when `history` is not null).
RunOutcome run_batch(BatchQueue& queue, HistoryStore* history, shell::SessionState& session,
                     const BatchSettings& settings, BatchControls& controls, BatchView& view);

// The state column of the file list: "等待", "改写中 第 2/5 段", "完成 改写率 37%",
// "失败：<reason>", "跳过：<reason>" (UTF-8).
std::string state_caption(const QueuedFile& file, int current_part = 0);

}  // namespace workspace::batch
