/*
 * Builds the batch window's figure texts. summary_caption totals the cost of files still
 * unfinished, and progress_caption adds a time estimate, from the mean time per request, to the
 * request counts.
 */
#include "workspace/batch/batch_captions.h"

namespace workspace::batch {
namespace {

std::string duration_caption(long long seconds) {
  // The caption uses seconds below a minute, minutes and seconds below an hour, and hours and
  // minutes above that, dropping the seconds: 59 gives "59 秒", 125 gives "2 分 5 秒", 3725 gives "1
  // 小时 2 分".
  if (seconds < 60) return std::to_string(seconds) + " 秒";
  const long long minutes = seconds / 60;
  if (minutes < 60) return std::to_string(minutes) + " 分 " + std::to_string(seconds % 60) + " 秒";
  return std::to_string(minutes / 60) + " 小时 " + std::to_string(minutes % 60) + " 分";
}

}  // namespace

std::string summary_caption(const std::vector<QueuedFile>& files) {
  long chars = 0, requests = 0, points = 0, waiting = 0;
  for (const QueuedFile& file : files) {
    // Only Waiting and Working files add to the totals, but the first figure counts every file in
    // the list.
    if (!unfinished(file.state)) continue;
    ++waiting;
    chars += file.chars_left;
    requests += file.requests_left;
    points += file.points_left;
  }
  return "共 " + std::to_string(files.size()) + " 个文件，待改写 " + std::to_string(waiting) + " 个、" +
         std::to_string(chars) + " 字，需 " + std::to_string(requests) + " 次请求，约 " + std::to_string(points) +
         " 积分（估算）";
}

std::string progress_caption(long requests_done, long requests_left, std::chrono::milliseconds per_request) {
  std::string caption =
      "已完成 " + std::to_string(requests_done) + " 次请求，还剩 " + std::to_string(requests_left) + " 次";
  // No estimate appears before any request is done (no mean yet) or once none are left.
  if (requests_done > 0 && requests_left > 0) {
    // Rounds up to whole seconds: 1500 ms per request with 3 left gives (4500 + 999) / 1000 = 5 s.
    const long long seconds = (per_request.count() * requests_left + 999) / 1000;
    caption += "，预计还需 " + duration_caption(seconds);
  }
  return caption;
}

std::string unfinished_offer(int files) {
  return "上次的批量改写还有 " + std::to_string(files) + " 个文件未完成，是否继续？";
}

}  // namespace workspace::batch
