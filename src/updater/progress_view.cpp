#include "updater/progress_view.h"

#include <algorithm>
#include <cmath>

#include "shell/code_pages.h"
#include "shell/text.h"

namespace updater {
namespace {

constexpr double kBytesPerMegabyte = 1048576.0;

std::string megabytes_text(long long bytes) {
  return text::number_text(text::round_half_away(static_cast<double>(bytes) / kBytesPerMegabyte, 2)) +
         "MB";
}

}  // namespace

ProgressView progress_view(const DownloadProgress& progress) {
  ProgressView view;
  const double elapsed = progress.elapsed_ms > 0 ? static_cast<double>(progress.elapsed_ms) : 10.0;
  const double speed = static_cast<double>(progress.this_run) * 1000.0 / 1024.0 / elapsed;
  view.speed_caption = text::number_text(text::round_half_away(speed, 2)) + text::gbk("KB/秒");

  if (progress.total <= 0) {
    // Without a total there is no fraction to show: a busy bar and the bytes received.
    view.busy = true;
    view.percent_caption = text::gbk("已完成：") + megabytes_text(progress.done);
    view.size_caption = text::gbk("大小未知");
    return view;
  }
  const double done = static_cast<double>(progress.done);
  const double total = static_cast<double>(progress.total);
  // Clamped while still a double: bytes beyond the total (a server that understated it) or a
  // count below zero would otherwise give a value no int holds.
  const double position = std::clamp(std::trunc(done * kProgressBarMaximum / total), 0.0,
                                     static_cast<double>(kProgressBarMaximum));
  view.bar_position = static_cast<int>(position);
  view.percent_caption =
      text::gbk("已完成：") + text::number_text(text::round_half_away(done / total * 100.0, 0)) + "%";
  view.size_caption = megabytes_text(progress.total);
  return view;
}

std::string countdown_caption(int seconds_left) {
  return text::gbk("更新完毕，等待") + std::to_string(seconds_left) + text::gbk("秒自动运行新版本……");
}

}  // namespace updater
