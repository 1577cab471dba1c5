// The rewriting service as the client sees it: origin, endpoints, and which replies are
// converted from UTF-8. Every request path of the client comes from here.
#pragma once

#include <string>
#include <string_view>

namespace web::service {

// Scheme and host (and port) of the service, e.g. "https://127.0.0.1:8443". A build-time
// constant; tests may point it elsewhere with override_origin_for_testing.
std::string origin();
// Host name of the origin, without scheme or port (shown in the rewrite failure message).
std::string host_name();
// The home page: the origin with no path.
std::string home_page();
std::string url(std::string_view path);

void override_origin_for_testing(std::string origin);

struct Endpoint {
  const char* method;    // "GET" or "POST"
  const char* path;
  bool reply_is_utf8;    // reply converted from UTF-8 to GBK before reading
};

inline constexpr Endpoint kCaptcha{"GET", "/zb_users/plugin/tavro_us/function/yanzhengcode.php", false};
inline constexpr Endpoint kSignIn{"POST", "/zb_users/plugin/tavro_us/cmd.php?act=verify", true};
inline constexpr Endpoint kUserCentre{"GET", "/Ucenter", true};
inline constexpr Endpoint kMembership{"POST", "/zb_users/plugin/tavro_us/json/Get.php?type=UpvipHtml", true};
inline constexpr Endpoint kRegister{"POST", "/zb_users/plugin/tavro_us/cmd.php?act=reg", true};
inline constexpr Endpoint kRewriteStandard{"POST", "/zb_users/theme/Tavro_Ai/data/novip.php?type=cx", false};
inline constexpr Endpoint kRewriteVip{"POST", "/zb_users/theme/Tavro_Ai/data/vip.php?type=cx", false};
// The page token is appended, percent-encoded.
inline constexpr Endpoint kWatchdog{"GET", "/zb_users/plugin/tavro_us/json/Get.php?type=UserNav&csrfToken=", true};
inline constexpr Endpoint kCheckIn{"POST", "/zb_users/plugin/tavro_us/cmd.php?act=qiandao", false};

// Reply decoding: bytes up to the first zero byte, then UTF-8 -> GBK when the endpoint says so.
std::string decode_reply(std::string_view body, const Endpoint& endpoint);

}  // namespace web::service
