/*
 * Sends an article to the rewrite service and turns the reply into an outcome the window shows.
 * rewrite_worker runs one pass over the modes and calls rewrite_once for each selected one.
 * rewrite_request builds the form body and waits for the reply or a stop. rewrite_outcome sorts
 * the reply into a server fault, an unreadable reply, a refusal, or the reworded text. Each
 * failure carries its message, and a refusal also carries the home page.
 */
#include "workspace/rewrite.h"

#include "shell/code_pages.h"
#include "web/codecs.h"
#include "web/json_text.h"
#include "web/reply_readers.h"
#include "web/service_call.h"

namespace workspace {

namespace {

namespace service = web::service;

const service::Endpoint& endpoint_for(bool is_vip) {
  return is_vip ? service::kRewriteVip : service::kRewriteStandard;
}

// An empty flag never asks to stop.
bool stop_asked(const StopFlag& stop) { return stop && stop->load(); }

// One request of the pass.
RewriteOutcome rewrite_once(shell::SessionState& session, RewriteView& view, const RewriteInput& input, int mode,
                            bool is_vip) {
  RewriteOutcome outcome = rewrite_request(session.cookies, input.article, mode, is_vip, input.stop.get());
  // A stopped request shows nothing; the worker ends the pass and its status says why.
  if (outcome.stopped) return outcome;
  if (!outcome.accepted) {
    view.show_failure(outcome.failure_message, outcome.page_to_open);
    return outcome;
  }
  view.show_result(input.article, outcome.text, mode);
  return outcome;
}

}  // namespace

RewriteOutcome rewrite_request(shell::SharedCookieString& cookies, const std::string& article, int mode,
                               bool is_vip, const std::atomic<bool>* stop) {
  const service::ServiceReply reply =
      service::call_service(endpoint_for(is_vip), cookies, rewrite_body(article, mode), {},
                            service::CallWaiting{kRewriteReplyWaitSeconds, stop});
  if (!reply.arrived()) {
    RewriteOutcome outcome;
    // With no reply the outcome is never accepted. Only the stopped reason is marked, so the
    // worker can tell a stop from other missing replies.
    outcome.stopped = reply.no_reply == web::NoReplyReason::Stopped;
    outcome.failure_message = web::no_reply_message(reply.no_reply);
    return outcome;
  }
  return rewrite_outcome(reply, is_vip);
}

RewriteOutcome rewrite_outcome(const service::ServiceReply& reply, bool is_vip) {
  RewriteOutcome outcome;
  // A fault of the server is no verdict on the account: no points message, no home page.
  if (service::is_server_error(reply)) {
    outcome.failure_message = service::server_error_message(reply.status);
    return outcome;
  }
  if (!service::looks_like_service_json(reply.body)) {
    outcome.failure_message = service::unreadable_reply_message();
    return outcome;
  }
  const RewriteReply rewrite = read_rewrite_reply(reply.body, is_vip);
  // Any code but "0" counts as a refusal, answered with the points message and the home page to
  // open.
  if (!rewrite.accepted) {
    outcome.failure_message = refusal_message();
    outcome.page_to_open = service::home_page();
    return outcome;
  }
  outcome.accepted = true;
  outcome.text = rewrite.text;
  return outcome;
}

std::string rewrite_body(const std::string& article, int mode) {
  // mode counts from 0 while Cate counts from 1, so mode 2 sends Cate=3. vfcode is sent empty.
  return "Center=" + web::url_encode(article, web::kFormValue) + "&Cate=" + std::to_string(mode + 1) +
         "&vfcode=";
}

RewriteReply read_rewrite_reply(const std::string& body, bool is_vip) {
  RewriteReply reply;
  reply.accepted = web::json_field(body, "code") == "0";
  if (reply.accepted) {
    const char* start_marker = is_vip ? "\"text\":\"" : "\"html\":\"";
    reply.text = web::decode_u_escapes(web::json_string_between(body, start_marker, "\"}"));
  }
  return reply;
}

std::string refusal_message() {
  return text::gbk("伪原创失败，可能是积分不足导致请前往") + service::host_name() + text::gbk("充值积分！");
}

std::string status_working() { return text::gbk("内容转换中请稍后..."); }
std::string status_waiting_caption() { return text::gbk("正在改写…"); }
std::string status_succeeded() { return text::gbk("转换成功"); }
std::string status_failed() { return text::gbk("转换失败"); }
std::string status_stopped() { return text::gbk("已停止等待"); }

// Counts the characters of the box text, not its bytes, and gives the count as a decimal number.
std::string result_count_caption(const std::string& box_text) { return std::to_string(text::char_count(box_text)); }

void rewrite_worker(shell::SessionState& session, const RewriteInput& input, RewriteView& view) {
  view.mark_results_old();
  // The account level is read once, so every mode of the pass uses the same endpoint.
  const bool is_vip = session.is_vip.load() == 1;

  // The selection is read again before each mode after the first: a change to a higher mode
  // while a request runs adds a request in that mode.
  bool any_accepted = false;
  for (int mode = 0; mode < kModeCount && !stop_asked(input.stop); ++mode) {
    // Example: with input.mode 1 and the selection left at 1, mode 0 is skipped, mode 1 runs and
    // mode 2 is skipped. A failed mode does not end the pass.
    const int selected = mode == 0 ? input.mode : view.selected_mode();
    if (selected != mode) continue;
    const RewriteOutcome outcome = rewrite_once(session, view, input, mode, is_vip);
    if (outcome.stopped) break;
    any_accepted = outcome.accepted || any_accepted;
  }
  // A stop becomes the pass's status only when no mode was accepted. After an accepted mode, the
  // pass reports success even if a stop was asked.
  if (stop_asked(input.stop) && !any_accepted) return view.finish(status_stopped());
  view.finish(any_accepted ? status_succeeded() : status_failed());
}

}  // namespace workspace
