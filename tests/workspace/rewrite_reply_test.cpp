// What the workspace sends and how it reads the answers, without a network.
#include <gtest/gtest.h>

#include "shell/code_pages.h"
#include "web/service_api.h"
#include "workspace/rewrite.h"
#include "workspace/session_checks.h"

namespace {

using text::gbk;

// The article's UTF-8 bytes are percent-encoded with space as %20; '-' and '.' are kept, while '_'
// and '~' are encoded. Cate is the mode plus one, so mode 2 gives Cate=3. vfcode is left empty. An
// empty article still produces every field.
TEST(RewriteBody, EncodesTheArticleAsUtf8AndCarriesTheModeTail) {
  struct Case {
    std::string article;
    int mode;
    std::string body;
  };
  const Case cases[] = {
      {gbk("abc 中文"), 2, "Center=abc%20%E4%B8%AD%E6%96%87&Cate=3&vfcode="},
      {"a-b.c_d~e", 0, "Center=a-b.c%5Fd%7Ee&Cate=1&vfcode="},
      {"line\r\nnext", 1, "Center=line%0D%0Anext&Cate=2&vfcode="},
      {"", 0, "Center=&Cate=1&vfcode="},
  };
  for (const Case& c : cases) EXPECT_EQ(workspace::rewrite_body(c.article, c.mode), c.body) << c.body;
}

// A code of 0 may be sent as a string or as a number. VIP replies read "text" and standard replies
// read "html". A reply can be accepted with empty text when its field is absent or is not the last
// member.
TEST(RewriteReply, TakesTheResultFieldOfItsEndpointOnlyWhenCodeIsZero) {
  struct Case {
    const char* body;
    bool is_vip;
    bool accepted;
    std::string text;
  };
  const Case cases[] = {
      {R"({"code":"0","text":"\u4f60\u597d"})", true, true, gbk("你好")},
      {R"({"code":0,"msg":"ok","html":"\u6539\u5199 ok"})", false, true, gbk("改写 ok")},
      {R"({"code":"0","html":"\u4f60\u597d"})", true, true, ""},        // VIP reads "text" only
      {R"({"code":"0","text":"\u4f60\u597d"})", false, true, ""},       // standard reads "html" only
      {R"({"code":"0","text":"\u4f60\u597d","cost":1})", true, true, ""},  // not the last member
      {R"({"code":"1","msg":"\u79ef\u5206\u4e0d\u8db3","text":"x"})", true, false, ""},
      {R"({"msg":"no code","text":"x"})", true, false, ""},
      // The value ends at the first "} whose quote is not escaped.
      {R"({"code":"0","text":"say \"}\" twice"})", true, true, "say \"}\" twice"},
      {R"({"code":"0","text":"{\"a\":\"b\"}"})", true, true, "{\"a\":\"b\"}"},
      {R"({"code":"0","text":"ends in a backslash \\"})", true, true, "ends in a backslash \\"},
      {R"({"code":"0","text":"odd \\\"} still inside"})", true, true, "odd \\\"} still inside"},
      {R"({"code":"0","html":"\u5f15\u7528\"}\u7ed3\u675f"})", false, true, gbk("引用\"}结束")},
      {"", false, false, ""},
  };
  for (const Case& c : cases) {
    const workspace::RewriteReply reply = workspace::read_rewrite_reply(c.body, c.is_vip);
    EXPECT_EQ(reply.accepted, c.accepted) << c.body;
    EXPECT_EQ(reply.text, c.text) << c.body;
  }
}

TEST(RefusalMessage, NamesTheServiceHostWithoutSchemeOrPort) {
  web::service::override_origin_for_testing("https://rewrite.example.test:8443");
  EXPECT_EQ(workspace::refusal_message(),
            gbk("伪原创失败，可能是积分不足导致请前往") + "rewrite.example.test" + gbk("充值积分！"));
}

// The page token is percent-encoded, so '+', '/', '=' and '&' cannot break the query. The sign-in
// counts as valid only when code is 0, given as a string or a number; a nonzero code, a missing
// code or an empty body all read as not signed in.
TEST(Watchdog, EncodesThePageTokenAndAcceptsOnlyCodeZero) {
  web::service::override_origin_for_testing("https://127.0.0.1:18443");
  EXPECT_EQ(web::service::url(web::service::kWatchdog.path) + workspace::watchdog_query("a+b/c=d&e"),
            "https://127.0.0.1:18443/zb_users/plugin/tavro_us/json/Get.php?type=UserNav&csrfToken="
            "a%2Bb%2Fc%3Dd%26e");
  EXPECT_TRUE(workspace::sign_in_valid(R"({"code":"0"})"));
  EXPECT_TRUE(workspace::sign_in_valid(R"({"code":0,"msg":"ok"})"));
  EXPECT_FALSE(workspace::sign_in_valid(R"({"code":"1"})"));
  EXPECT_FALSE(workspace::sign_in_valid(R"({"msg":"x"})"));
  EXPECT_FALSE(workspace::sign_in_valid(""));
}

TEST(CheckInMessage, DecodesMsgAndOtherwiseExplainsWhyThereIsNone) {
  using web::NoReplyReason;
  // A reply with a reason gets status 0, a real reply gets status 200, which is how the service
  // layer marks whether anything came back.
  auto reply = [](std::string body, NoReplyReason reason) {
    web::service::ServiceReply r;
    r.status = reason == NoReplyReason::None ? 200 : 0;
    r.body = std::move(body);
    r.no_reply = reason;
    return r;
  };
  const struct {
    web::service::ServiceReply reply;
    std::string message;
  } cases[] = {
      {reply(R"({"code":0,"msg":"\u7b7e\u5230\u6210\u529f"})", NoReplyReason::None), gbk("签到成功")},
      {reply(R"({"code":1})", NoReplyReason::None), gbk("服务器返回了无法识别的内容，请稍后重试。")},
      {reply("<html>502 Bad Gateway</html>", NoReplyReason::None), gbk("服务器返回了无法识别的内容，请稍后重试。")},
      {reply("", NoReplyReason::None), gbk("服务器返回了无法识别的内容，请稍后重试。")},
      {reply("", NoReplyReason::CannotConnect), gbk("无法连接到服务器，请检查网络后重试。")},
      {reply("", NoReplyReason::ConnectionLost), gbk("无法连接到服务器，请检查网络后重试。")},
      {reply("", NoReplyReason::TimedOut), gbk("服务器长时间没有回应，请检查网络后重试。")},
      {reply("", NoReplyReason::SecureConnectionFailed), gbk("无法与服务器建立安全连接，请检查网络后重试。")},
      {reply("", NoReplyReason::ReplyTooLarge), gbk("服务器的回复过大，无法读取。")},
  };
  for (const auto& c : cases) EXPECT_EQ(workspace::check_in_message(c.reply), c.message) << c.reply.body;
}

}  // namespace
