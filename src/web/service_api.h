// The rewriting service as the client sees it: origin, endpoints, and which replies are
// converted from UTF-8. Every request path of the client comes from here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "web/http_method.h"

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

// How a reply body is read: picture bytes as sent, or text up to its first zero byte, either
// as sent or converted from UTF-8 to GBK.
enum class ReplyForm { Bytes, Text, Utf8Text };

// The most each kind of reply can need: a larger one is refused by its size before it is
// read whole (no reply: ReplyTooLarge). The JSON replies carry a code, a message of at most
// a few thousand characters (six bytes each as \u escapes) and a few fields; a rewrite
// carries the reworded article; the captcha picture and the user-centre page are the
// largest the service sends.
inline constexpr std::size_t kMaxJsonReplyBytes = 16u * 1024u;
inline constexpr std::size_t kMaxRewriteReplyBytes = 256u * 1024u;
inline constexpr std::size_t kMaxPictureReplyBytes = 256u * 1024u;
inline constexpr std::size_t kMaxPageReplyBytes = 512u * 1024u;

struct Endpoint {
  HttpMethod method;
  const char* path;
  ReplyForm reply;
  std::size_t max_reply_bytes = kMaxJsonReplyBytes;
};

inline constexpr Endpoint kCaptcha{HttpMethod::Get, "/zb_users/plugin/tavro_us/function/yanzhengcode.php", ReplyForm::Bytes,
                                   kMaxPictureReplyBytes};
inline constexpr Endpoint kSignIn{HttpMethod::Post, "/zb_users/plugin/tavro_us/cmd.php?act=verify", ReplyForm::Utf8Text};
inline constexpr Endpoint kUserCentre{HttpMethod::Get, "/Ucenter", ReplyForm::Utf8Text, kMaxPageReplyBytes};
inline constexpr Endpoint kMembership{HttpMethod::Post, "/zb_users/plugin/tavro_us/json/Get.php?type=UpvipHtml", ReplyForm::Utf8Text};
inline constexpr Endpoint kRegister{HttpMethod::Post, "/zb_users/plugin/tavro_us/cmd.php?act=reg", ReplyForm::Utf8Text};
inline constexpr Endpoint kRewriteStandard{HttpMethod::Post, "/zb_users/theme/Tavro_Ai/data/novip.php?type=cx", ReplyForm::Text,
                                           kMaxRewriteReplyBytes};
inline constexpr Endpoint kRewriteVip{HttpMethod::Post, "/zb_users/theme/Tavro_Ai/data/vip.php?type=cx", ReplyForm::Text,
                                      kMaxRewriteReplyBytes};
// The page token is appended, percent-encoded.
inline constexpr Endpoint kWatchdog{HttpMethod::Get, "/zb_users/plugin/tavro_us/json/Get.php?type=UserNav&csrfToken=", ReplyForm::Utf8Text};
inline constexpr Endpoint kCheckIn{HttpMethod::Post, "/zb_users/plugin/tavro_us/cmd.php?act=qiandao", ReplyForm::Text};

// Reply decoding as the endpoint's reply form says: bytes as sent, or text up to the first
// zero byte, then UTF-8 -> GBK for the endpoints that answer in UTF-8.
std::string decode_reply(std::string_view body, const Endpoint& endpoint);

}  // namespace web::service
