// The texts of the batch window that come from figures: the cost line under the list, the
// progress line with its time estimate, and the offer to go on at the next sign-in. UTF-8,
// as the file states are (a file's message may name characters GBK lacks).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "workspace/batch/batch_queue.h"

namespace workspace::batch {

// "共 5 个文件，待改写 12034 字，需 9 次请求，约 130 积分（估算）": of the files still to do.
std::string summary_caption(const std::vector<QueuedFile>& files);

// "已完成 4 次请求，还剩 5 次，预计还需 1 分 20 秒" (the estimate from the mean so far;
// none before the first request).
std::string progress_caption(long requests_done, long requests_left, std::chrono::milliseconds per_request);

// "上次的批量改写还有 7 个文件未完成，是否继续？"
std::string unfinished_offer(int files);

}  // namespace workspace::batch
