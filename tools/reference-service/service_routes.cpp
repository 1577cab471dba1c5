/*
 * Implements the HTTPS routes of the rewriting service on top of ServiceState: captcha, sign-in,
 * registration, daily check-in, the user-centre page, membership and session checks, and the paid
 * rewrite. Requests carry the session in the sid cookie. The user-centre page embeds the session's
 * token, which the membership and session-check calls must send back. cmd.php and Get.php each
 * dispatch on one query field to several handlers. Every reply except the captcha image and the
 * HTML pages is a JSON object with code and msg, where code 0 means success.
 */
#include "captcha_image.h"
#include "json_reply.h"
#include "rewriter.h"
#include "routes.h"
#include "text_utils.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace refsvc {

std::map<std::string, std::string> query_fields(const httplib::Request& req) {
  std::size_t q = req.target.find('?');
  // Only the part after the first "?" of the raw target is parsed; a target without one gives no
  // fields.
  if (q == std::string::npos) return {};
  return parse_form(std::string_view(req.target).substr(q + 1));
}

std::string field(const std::map<std::string, std::string>& fields, const std::string& name) {
  auto it = fields.find(name);
  // A missing field and an empty one both come back as an empty string.
  return it == fields.end() ? std::string() : it->second;
}

std::string session_id(const httplib::Request& req) {
  return cookie_value(req.get_header_value("Cookie"), kSessionCookie);
}

namespace {

void set_session_cookie(httplib::Response& res, const std::string& sid) {
  // Added with emplace, so several Set-Cookie headers can go out in one reply.
  res.headers.emplace("Set-Cookie", std::string(kSessionCookie) + "=" + sid + "; path=/; HttpOnly");
}

std::string html_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&#39;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void captcha(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  std::string sid = session_id(req);
  std::string code;
  // The cookie is sent only when new_captcha returns true, and it carries the sid that new_captcha
  // leaves in sid. The code it fills is what the PNG shows.
  if (ctx.state.new_captcha(sid, code)) set_session_cookie(res, sid);
  // vcode_time holds the current Unix time in seconds.
  res.headers.emplace("Set-Cookie", std::string(kCaptchaHelperCookie) + "=" + std::to_string(std::time(nullptr)) +
                                        "; path=/");
  // Each captcha request issues a new code, so a cached image must not be shown again.
  res.set_header("Cache-Control", "no-store");
  res.set_content(captcha_png(code), "image/png");
}

void sign_in(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = parse_form(req.body);
  std::string new_sid;
  switch (ctx.state.sign_in(session_id(req), field(form, "username"), field(form, "password"),
                            field(form, "vercode"), new_sid)) {
    case SignInResult::kBadCaptcha:
      return send_code_msg(res, 1, "验证码错误，请刷新后重新输入");
    case SignInResult::kBadCredentials:
      return send_code_msg(res, 2, "用户名或密码错误");
    case SignInResult::kOk:
      break;
  }
  // On success, sign_in supplies a new session id, which replaces the client's sid cookie.
  set_session_cookie(res, new_sid);
  // The captcha helper has served its purpose; the "deleted" value tells the client to drop it.
  res.headers.emplace("Set-Cookie", std::string(kCaptchaHelperCookie) +
                                        "=deleted; expires=Thu, 01-Jan-1970 00:00:01 GMT; path=/");
  send_code_msg(res, 0, "登录成功");
}

void register_account(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto form = parse_form(req.body);
  // Each result gets its own code from 0 to 6, so every failure can be told apart.
  switch (ctx.state.register_account(session_id(req), field(form, "username"), field(form, "password"),
                                     field(form, "passwords"), field(form, "email"), field(form, "vercode"))) {
    case RegisterResult::kOk: return send_code_msg(res, 0, "注册成功，请返回登录");
    case RegisterResult::kBadCaptcha: return send_code_msg(res, 1, "验证码错误，请刷新后重新输入");
    case RegisterResult::kBadName: return send_code_msg(res, 2, "账号不能为空，也不能包含空格或符号&=;");
    case RegisterResult::kNameTaken: return send_code_msg(res, 3, "该账号已被注册，请换一个");
    case RegisterResult::kBadPassword: return send_code_msg(res, 4, "密码不能为空");
    case RegisterResult::kPasswordsDiffer: return send_code_msg(res, 5, "两次输入的密码不一致");
    case RegisterResult::kBadEmail: return send_code_msg(res, 6, "邮箱格式不正确");
  }
}

void check_in(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  constexpr long kReward = 10;
  long points = 0;
  // A successful check-in reports the reward and the balance that check_in leaves in points.
  switch (ctx.state.check_in(session_id(req), kReward, points)) {
    case CheckInResult::kOk: {
      Json reply;
      reply["code"] = 0;
      reply["msg"] = "签到成功，获得" + std::to_string(kReward) + "积分";
      reply["points"] = points;
      return send_json(res, reply);
    }
    case CheckInResult::kAlreadyToday: return send_code_msg(res, 1, "今天已经签到过了，明天再来吧");
    case CheckInResult::kNotSignedIn: return send_code_msg(res, 2, "您还没有登录，请先登录后再签到");
  }
}

void cmd(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  // The action comes from the query string while the form fields come from the body. An unknown
  // act gets code 9.
  std::string act = field(query_fields(req), "act");
  if (act == "verify") return sign_in(ctx, req, res);
  if (act == "reg") return register_account(ctx, req, res);
  if (act == "qiandao") return check_in(ctx, req, res);
  send_code_msg(res, 9, "未知的操作");
}

void user_centre(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto session = ctx.state.session(session_id(req));
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>用户中心</title>\n</head>\n<body>\n";
  // A session with an empty user counts as not signed in, and its page carries no token.
  if (session && !session->user.empty()) {
    page += "<div class=\"user-nav\">欢迎您，" + html_escape(session->user) + "</div>\n";
    // The token goes into the page script as basecrsfcode; the membership and session checks
    // compare it against the csrfToken they receive.
    page += "<script type=\"text/javascript\">\nvar tavro_config = {basecrsfcode:'" + session->token +
            "', ajaxurl:'/zb_users/plugin/tavro_us/json/Get.php'};\n</script>\n";
  } else {
    page += "<div class=\"login-tip\">您还没有登录，请先登录。</div>\n";
    page += "<script type=\"text/javascript\">\nvar tavro_config = {ajaxurl:'/zb_users/plugin/tavro_us/json/Get.php'};\n</script>\n";
  }
  page += "</body>\n</html>\n";
  res.set_content(page, "text/html; charset=utf-8");
}

// The token may come percent-encoded or exactly as the page shows it.
bool token_matches(const std::string& raw, const std::string& expected) {
  // An empty expected token never matches, so a session without a token cannot pass.
  return !expected.empty() && (raw == expected || percent_decode(raw) == expected);
}

void membership(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  std::string sid = session_id(req);
  auto session = ctx.state.session(sid);
  auto account = ctx.state.signed_in_account(sid);
  // Both a session and a signed-in account are required. The token is then read from the body
  // without form decoding, so token_matches can compare it either raw or decoded.
  if (!session || !account) return send_code_msg(res, 1, "您还没有登录");
  if (!token_matches(raw_form_value(req.body, "csrfToken"), session->token))
    return send_code_msg(res, 2, "令牌无效，请刷新页面");
  Json reply;
  reply["code"] = 0;
  reply["msg"] = "ok";
  Json data;
  data["levename"] = account->vip ? "VIP会员" : "注册会员";
  // Non-VIP accounts report utime "0"; jifen is the point balance.
  data["utime"] = account->vip ? account->vip_expiry : "0";
  data["jifen"] = account->points;
  reply["data"] = data;
  send_json(res, reply);
}

void watchdog(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  std::string sid = session_id(req);
  auto session = ctx.state.session(sid);
  // Standard query decoding: a "+" that was not percent-encoded reads as a space and fails.
  std::string token = field(query_fields(req), "csrfToken");
  // Here the token is compared only after decoding and must match exactly.
  if (!session || session->user.empty() || token.empty() || token != session->token)
    return send_code_msg(res, 1, "登录已失效，请重新登录");
  Json reply;
  reply["code"] = 0;
  reply["msg"] = "ok";
  reply["data"] = Json{{"username", session->user}};
  send_json(res, reply);
}

void get_php(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  std::string type = field(query_fields(req), "type");
  // type selects the handler, and an unknown type gets code 9. The same dispatch serves both GET
  // and POST, reading type from the query string either way.
  if (type == "UpvipHtml") return membership(ctx, req, res);
  if (type == "UserNav") return watchdog(ctx, req, res);
  send_code_msg(res, 9, "未知的请求类型");
}

void rewrite(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, const char* result_field) {
  auto form = parse_form(req.body);
  std::string text = field(form, "Center");
  // A missing or non-numeric Cate gives 0, which rewrite_text runs as strength 1.
  int strength = std::atoi(field(form, "Cate").c_str());
  if (text.empty()) return send_code_msg(res, 3, "内容不能为空");
  // One point per started 100 characters.
  long cost = std::max<long>(1, static_cast<long>((utf8_length(text) + 99) / 100));
  long left = 0;
  // Points are charged before the rewrite is made. When points are too few, left holds the current
  // balance for the message.
  switch (ctx.state.charge(session_id(req), cost, left)) {
    case ChargeResult::kNotSignedIn: return send_code_msg(res, 1, "您还没有登录，请先登录");
    case ChargeResult::kTooFewPoints:
      return send_code_msg(res, 2, "积分不足，本次需要" + std::to_string(cost) + "积分，当前剩余" +
                                       std::to_string(left) + "积分");
    case ChargeResult::kOk: break;
  }
  Json reply;
  reply["code"] = 0;
  reply["msg"] = "伪原创成功";
  reply["cost"] = cost;
  reply["points"] = left;
  reply[result_field] = rewrite_text(text, strength);  // last member: the client cuts up to "}
  send_json(res, reply);
}

}  // namespace

// cpp-httplib refuses form bodies over 8 KB with 413 before any handler runs; a rewrite of
// 2000 Chinese characters is about 18 KB once percent-encoded. Reading the body through a
// content reader bypasses that limit (the server's overall payload limit still applies).
template <typename Handler>
void post_form(httplib::Server& server, const char* path, Handler handler) {
  // The route is registered with a ContentReader, so the handler gets the request without its body
  // and the body is read here instead.
  server.Post(path, [handler](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& read_content) {
    // The Request is copied so the body can be appended to it; the handler then sees an ordinary
    // request with the whole body.
    httplib::Request with_body = req;
    read_content([&with_body](const char* data, size_t length) {
      with_body.body.append(data, length);
      return true;
    });
    handler(with_body, res);
  });
}

void add_service_routes(httplib::Server& server, ServiceContext& ctx) {
  server.Get("/zb_users/plugin/tavro_us/function/yanzhengcode.php",
             [&ctx](const httplib::Request& req, httplib::Response& res) { captcha(ctx, req, res); });
  post_form(server, "/zb_users/plugin/tavro_us/cmd.php",
              [&ctx](const httplib::Request& req, httplib::Response& res) { cmd(ctx, req, res); });
  server.Get("/Ucenter", [&ctx](const httplib::Request& req, httplib::Response& res) { user_centre(ctx, req, res); });
  auto get_handler = [&ctx](const httplib::Request& req, httplib::Response& res) { get_php(ctx, req, res); };
  server.Get("/zb_users/plugin/tavro_us/json/Get.php", get_handler);
  // Get.php is registered for both methods with the same handler.
  post_form(server, "/zb_users/plugin/tavro_us/json/Get.php", get_handler);
  // The two rewrite routes differ only in the JSON key of the result: "html" here and "text" for
  // vip.php.
  post_form(server, "/zb_users/theme/Tavro_Ai/data/novip.php",
              [&ctx](const httplib::Request& req, httplib::Response& res) { rewrite(ctx, req, res, "html"); });
  post_form(server, "/zb_users/theme/Tavro_Ai/data/vip.php",
              [&ctx](const httplib::Request& req, httplib::Response& res) { rewrite(ctx, req, res, "text"); });
  // The root is a static page that does not touch session state.
  server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>伪原创</title></head>"
                    "<body><h1>文章伪原创</h1><p>积分充值请联系客服。</p></body></html>\n",
                    "text/html; charset=utf-8");
  });
}

}  // namespace refsvc
