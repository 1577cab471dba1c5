// What the update window shows for one progress report of the download, and the countdown
// captions after it. Pure arithmetic and text, GBK captions.
#pragma once

#include <string>

namespace updater {

inline constexpr int kProgressBarMaximum = 10000;

struct DownloadProgress {
  long long total = 0;       // Content-Length; 0 when the reply has none
  long long done = 0;        // bytes in the file so far, a resumed start included
  long long elapsed_ms = 0;  // since the first read began; never 0
  long long this_run = 0;    // bytes received by this download
};

struct ProgressView {
  bool busy = false;          // no total known: the bar runs as a busy bar
  int bar_position = 0;       // 0..10000, fraction cut off
  std::string percent_caption;  // "已完成：33%", or the bytes received "已完成：1.25MB"
  std::string size_caption;     // "1.5MB"
  std::string speed_caption;    // "50KB/秒"
};

ProgressView progress_view(const DownloadProgress& progress);

// "更新完毕，等待3秒自动运行新版本……" for seconds_left 3, 2, 1.
std::string countdown_caption(int seconds_left);

}  // namespace updater
