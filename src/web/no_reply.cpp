/*
 * Maps each no-reply reason to the GBK message the user sees. None gives empty text, four reasons
 * have messages of their own, and the rest share one.
 */
#include "web/no_reply.h"

#include "shell/code_pages.h"

namespace web {

std::string no_reply_message(NoReplyReason reason) {
  switch (reason) {
    case NoReplyReason::None:
      return {};
    case NoReplyReason::TimedOut:
      return text::gbk("服务器长时间没有回应，请检查网络后重试。");
    case NoReplyReason::SecureConnectionFailed:
      return text::gbk("无法与服务器建立安全连接，请检查网络后重试。");
    case NoReplyReason::ReplyTooLarge:
      return text::gbk("服务器的回复过大，无法读取。");
    case NoReplyReason::Stopped:
      return text::gbk("已停止等待服务器的回复。");
    case NoReplyReason::CannotConnect:
    case NoReplyReason::ConnectionLost:
    case NoReplyReason::RedirectRefused:
    case NoReplyReason::Other:
      break;
  }
  // CannotConnect, ConnectionLost, RedirectRefused and Other fall through to here, as does any
  // value outside the enum.
  return text::gbk("无法连接到服务器，请检查网络后重试。");
}

}  // namespace web
