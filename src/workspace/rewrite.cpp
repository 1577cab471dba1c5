#include "workspace/rewrite.h"

#include "shell/session_state.h"
#include "web/codecs.h"
#include "web/reply_readers.h"
#include "web/service_api.h"
#include "web/web_request.h"

namespace workspace {

namespace {

constexpr int kPost = 1;

const web::service::Endpoint& endpoint_for(bool is_vip) {
  return is_vip ? web::service::kRewriteVip : web::service::kRewriteStandard;
}

// One request of the pass. True when the service accepted it.
bool rewrite_once(RewriteView& view, const std::string& article, int mode, bool is_vip) {
  web::WebRequestOptions options;
  options.method = kPost;
  options.body = rewrite_body(article, mode);
  options.cookie_string = &shell::session().cookies;
  const web::service::Endpoint& endpoint = endpoint_for(is_vip);
  const std::string body = web::web_request(web::service::url(endpoint.path), options);

  const RewriteReply reply = read_rewrite_reply(web::service::decode_reply(body, endpoint), is_vip);
  if (!reply.accepted) {
    view.show_message(refusal_message());
    view.open_browser(web::service::home_page());
    return false;
  }
  view.set_before_text(article);
  view.set_after_text(reply.text);
  return true;
}

}  // namespace

std::string rewrite_body(const std::string& article, int mode) {
  return "Center=" + web::url_encode(article, true, true) + "&Cate=" + std::to_string(mode + 1) +
         "&vfcode=";
}

RewriteReply read_rewrite_reply(const std::string& body, bool is_vip) {
  RewriteReply reply;
  reply.accepted = web::json_field(body, "code") == "0";
  if (reply.accepted) {
    const char* start_marker = is_vip ? "\"text\":\"" : "\"html\":\"";
    reply.text = web::decode_u_escapes(web::text_between(body, start_marker, "\"}"));
  }
  return reply;
}

std::string refusal_message() {
  return web::gbk("伪原创失败，可能是积分不足导致请前往") + web::service::host_name() +
         web::gbk("充值积分！");
}

std::string status_working() { return web::gbk("内容转换中请稍后..."); }
std::string status_succeeded() { return web::gbk("转换成功"); }
std::string status_failed() { return web::gbk("转换失败"); }

void rewrite_worker(RewriteView& view) {
  view.set_before_text({});
  view.set_after_text({});
  const std::string article = view.article();
  const bool is_vip = shell::session().is_vip.load() == 1;

  // The selection is read again before each mode: a change to a higher mode while a request
  // runs adds a request in that mode.
  bool any_accepted = false;
  for (int mode = 0; mode < kModeCount; ++mode) {
    if (view.selected_mode() == mode) any_accepted = rewrite_once(view, article, mode, is_vip) || any_accepted;
  }

  view.set_before_count(std::to_string(web::char_count(view.before_text())));
  view.set_after_count(std::to_string(web::char_count(view.after_text())));
  view.set_status(any_accepted ? status_succeeded() : status_failed());
}

}  // namespace workspace
