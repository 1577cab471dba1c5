/*
 * Runs a rewrite split into parts, one paid request per part in order, and builds the captions and
 * questions shown around it. Each accepted result is appended to the ones before it, and the view
 * gets the whole article beside the joined results. The run ends at the first refusal, missing
 * reply or stop, so the earlier results stay in the boxes.
 */
#include "workspace/rewrite_parts.h"

#include "shell/code_pages.h"
#include "workspace/rewrite.h"

namespace workspace {

std::string part_progress_caption(int part, int total) {
  return text::gbk("第 ") + std::to_string(part) + "/" + std::to_string(total) + text::gbk(" 段");
}

std::string parts_question(int total) {
  const std::string n = std::to_string(total);
  return text::gbk("将分为 ") + n + text::gbk(" 段改写，需要 ") + n +
         text::gbk(" 次改写请求（每次按字数扣除积分），是否继续？");
}

std::string part_failed_message(int part, const std::string& reason) {
  std::string message = text::gbk("第 ") + std::to_string(part) + text::gbk(" 段改写失败");
  // When part 1 fails nothing was kept, so this clause only appears from part 2 on; when part 3
  // fails, it says the first 2 parts are kept.
  if (part > 1) message += text::gbk("，已保留前 ") + std::to_string(part - 1) + text::gbk(" 段的结果");
  return message + text::gbk("。\r\n") + reason;
}

void rewrite_parts_worker(shell::SessionState& session, const std::vector<std::string>& parts, int mode,
                          PartsView& view, const StopFlag& stop) {
  const bool is_vip = session.is_vip.load() == 1;
  const int total = static_cast<int>(parts.size());
  std::string whole;  // the before box shows the whole article from the first result on
  for (const std::string& part : parts) whole += part;
  std::string after;
  for (int i = 0; i < total; ++i) {
    // This is checked before each part, so a stop set between two requests ends the run without
    // sending the next one.
    if (stop && stop->load()) return view.finish(status_stopped());
    view.show_progress(i + 1, total);
    const std::string& part = parts[static_cast<std::size_t>(i)];
    const RewriteOutcome outcome = rewrite_request(session.cookies, part, mode, is_vip, stop.get());
    if (outcome.stopped) return view.finish(status_stopped());
    if (!outcome.accepted) {
      view.show_failure(part_failed_message(i + 1, outcome.failure_message), outcome.page_to_open);
      view.finish(status_failed());
      return;
    }
    after += outcome.text;
    view.show_joined(whole, after);
  }
  // With no parts the loop never runs and nothing was rewritten, so the status is failure.
  view.finish(total > 0 ? status_succeeded() : status_failed());
}

}  // namespace workspace
