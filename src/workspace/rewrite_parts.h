// An article longer than one request allows, rewritten in parts one after another: the
// writer chose it and confirmed how many paid requests it makes. Plain code behind a view,
// like the single pass.
#pragma once

#include <string>
#include <vector>

#include "workspace/rewrite.h"

namespace workspace {

class PartsView {
 public:
  virtual ~PartsView() = default;
  // Part `part` (1-based) of `total` is being rewritten.
  virtual void show_progress(int part, int total) = 0;
  // After each accepted part: the whole article and the results joined so far.
  virtual void show_joined(const std::string& before, const std::string& after) = 0;
  // A part failed: the message is shown and waited for; then `page` opens unless empty.
  virtual void show_failure(const std::string& message, const std::string& page) = 0;
  // The run ends with this status line.
  virtual void finish(const std::string& status) = 0;
};

// "第 2/5 段"
std::string part_progress_caption(int part, int total);
// "将分为 5 段改写，需要 5 次改写请求（每次按字数扣除积分），是否继续？"
std::string parts_question(int total);
// The message when part `part` failed: which part, that the earlier ones are kept, and why.
std::string part_failed_message(int part, const std::string& reason);

// Rewrites `parts` in order in `mode`; a refusal or no reply stops the run, keeping the
// parts already done, and so does `stop` (between parts and during one), silently. Ends with
// "转换成功" when every part went through, "已停止等待" when stopped, else "转换失败".
void rewrite_parts_worker(shell::SessionState& session, const std::vector<std::string>& parts, int mode,
                          PartsView& view, const StopFlag& stop = nullptr);

}  // namespace workspace
