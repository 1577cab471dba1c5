// The reference service's captcha, sign-in and session rules, over real HTTPS.
#include "http_fetch.h"
#include "reference_service.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace testsupport {
namespace {

const char* kCaptchaPath = "/zb_users/plugin/tavro_us/function/yanzhengcode.php";
// The sign-in body is built by hand below, with the user name not percent-encoded.
const char* kSignInPath = "/zb_users/plugin/tavro_us/cmd.php?act=verify";

// ok stays false when decoding fails; rgb holds 3 bytes per pixel, row after row.
struct Picture {
  bool ok = false;
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// This uses libpng's simplified API: begin reads the header, and asking for RGB makes
// PNG_IMAGE_SIZE equal width * height * 3. The stride 0 means rows are packed with no gap.
Picture decode_png(const std::string& bytes) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  p.ok = png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr) != 0;
  p.width = image.width;
  p.height = image.height;
  return p;
}

class ServiceSignIn : public ::testing::Test {
 protected:
  ReferenceService svc;

  FetchReply get(const std::string& path, const std::string& cookie) {
    FetchRequest r;
    r.url = svc.origin() + path;
    r.cookie = cookie;
    return fetch(r);
  }
  FetchReply post(const std::string& path, const std::string& body, const std::string& cookie) {
    FetchRequest r;
    r.method = "POST";
    r.url = svc.origin() + path;
    r.body = body;
    r.cookie = cookie;
    return fetch(r);
  }
  // Returns the caller's cookies merged with the ones the captcha sets, which name the session the
  // shown code belongs to.
  std::string load_captcha(const std::string& cookie = "") {
    FetchReply reply = get(kCaptchaPath, cookie);
    EXPECT_EQ(reply.status, 200);
    return merge_cookies(cookie, reply.set_cookies);
  }
  FetchReply sign_in(const std::string& cookie, const std::string& user, const std::string& password,
                     const std::string& code) {
    return post(kSignInPath, "username=" + user + "&password=" + md5_hex(password) + "&vercode=" + code + "&savedate=0",
                cookie);
  }
  // Keeps the reply up to its first comma, for example {"code":0, so the tests compare only the
  // code.
  std::string watchdog_code(const ReferenceService::SignedIn& s) {
    std::string body = get("/zb_users/plugin/tavro_us/json/Get.php?type=UserNav&csrfToken=" + percent_encode(s.token),
                           s.cookies)
                           .body;
    return body.substr(0, body.find(','));
  }
};

TEST_F(ServiceSignIn, CaptchaIsAReadable96x32PngTiedToTheSessionCookie) {
  FetchReply reply = get(kCaptchaPath, "");
  ASSERT_EQ(reply.status, 200);
  EXPECT_NE(reply.headers.find("Content-Type: image/png"), std::string::npos);
  // A first load, with no cookie, must set two cookies, and the first of them is the session id.
  ASSERT_EQ(reply.set_cookies.size(), 2u);
  EXPECT_EQ(reply.set_cookies[0].rfind("sid=", 0), 0u);
  EXPECT_NE(reply.headers.find("Set-Cookie: sid="), std::string::npos);
  EXPECT_NE(reply.headers.find("; path=/; HttpOnly"), std::string::npos);

  Picture picture = decode_png(reply.body);
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.width, 96u);
  EXPECT_EQ(picture.height, 32u);
  // The digits are drawn in dark ink on a light ground: count dark pixels.
  std::size_t dark = 0;
  // A pixel counts as dark when both its red and green are below 100; the bound of 4 * 9 * 9 = 324
  // pixels needs all four digits drawn.
  for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
    if (picture.rgb[i] < 100 && picture.rgb[i + 1] < 100) ++dark;
  EXPECT_GT(dark, 4u * 9 * 9) << "four digits of at least a few strokes each";

  std::string cookies = merge_cookies("", reply.set_cookies);
  std::string first = svc.captcha_code(cookies);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos);

  // A second load in the same session keeps the session and replaces the code.
  FetchReply again = get(kCaptchaPath, cookies);
  // A load that already has a session must not set a new sid.
  for (const auto& c : again.set_cookies) EXPECT_NE(c.rfind("sid=", 0), 0u) << "session kept, no new sid";
  EXPECT_EQ(svc.captcha_code(cookies).size(), 4u);
}

TEST_F(ServiceSignIn, SignInWithTheShownCodeRotatesTheSessionAndOpensTheUserCentre) {
  std::string cookies = load_captcha();
  // old_sid is the first name=value pair of the cookies, used to show that it is replaced.
  std::string old_sid = cookies.substr(0, cookies.find(';'));
  FetchReply reply = sign_in(cookies, kDemoUser, kDemoPassword, svc.captcha_code(cookies));
  EXPECT_EQ(reply.body, "{\"code\":0,\"msg\":\"\\u767b\\u5f55\\u6210\\u529f\"}");  // 登录成功
  cookies = merge_cookies(cookies, reply.set_cookies);
  EXPECT_EQ(cookies.find(old_sid), std::string::npos) << "new session id after sign-in";
  EXPECT_EQ(cookies.find("vcode_time"), std::string::npos) << "helper cookie deleted: " << cookies;
  EXPECT_NE(reply.headers.find("Set-Cookie: vcode_time=deleted;"), std::string::npos);

  std::string page = get("/Ucenter", cookies).body;
  std::size_t at = page.find("basecrsfcode:'");
  ASSERT_NE(at, std::string::npos);
  // 14 is the length of "basecrsfcode:'", so the token is the text up to the next single quote.
  std::string token = page.substr(at + 14, page.find('\'', at + 14) - at - 14);
  EXPECT_GE(token.size(), 16u);

  // Signed out, the page has no token at all.
  EXPECT_EQ(get("/Ucenter", "").body.find("basecrsfcode"), std::string::npos);
  // The session id from before sign-in no longer opens the user centre.
  EXPECT_EQ(get("/Ucenter", old_sid).body.find("basecrsfcode"), std::string::npos);
}

TEST_F(ServiceSignIn, RefusalsNameTheirReasonAndEveryAttemptSpendsTheCaptcha) {
  struct Case {
    const char* user;
    const char* password;
    bool right_code;
    const char* expected_prefix;
  };
  const Case cases[] = {
      {kDemoUser, kDemoPassword, false, "{\"code\":1,\"msg\":\"\\u9a8c\\u8bc1\\u7801"},  // 验证码…
      {kDemoUser, "wrong", true, "{\"code\":2,\"msg\":\"\\u7528\\u6237\\u540d"},         // 用户名…
      {"nobody", kDemoPassword, true, "{\"code\":2,"},
      {kVipUser, kDemoPassword, true, "{\"code\":2,"},
  };
  for (const Case& c : cases) {
    std::string cookies = load_captcha();
    std::string code = svc.captcha_code(cookies);
    // A wrong code is any code other than the one shown: "0000", or "1111" when the code shown is
    // "0000".
    std::string sent = c.right_code ? code : (code == "0000" ? "1111" : "0000");
    FetchReply refused = sign_in(cookies, c.user, c.password, sent);
    EXPECT_EQ(refused.body.rfind(c.expected_prefix, 0), 0u) << c.user << "/" << c.password << ": " << refused.body;
    // A refusal sets no cookie, and whatever went wrong, the attempt leaves the session with no
    // code.
    EXPECT_TRUE(refused.set_cookies.empty());
    EXPECT_EQ(svc.captcha_code(cookies), "") << "the captcha is spent";
    // The right account with the now spent code is refused as well.
    EXPECT_EQ(sign_in(cookies, kDemoUser, kDemoPassword, code).body.rfind("{\"code\":1,", 0), 0u);
  }
}

TEST_F(ServiceSignIn, SecondSignInOfTheSameAccountEndsTheFirstSession) {
  ReferenceService::SignedIn first = svc.sign_in(kVipUser, kVipPassword);
  // The watchdog answers code 0 while the session is live and 1 once a later sign-in to the same
  // account has ended it.
  EXPECT_EQ(watchdog_code(first), "{\"code\":0");
  ReferenceService::SignedIn other_account = svc.sign_in(kDemoUser, kDemoPassword);
  EXPECT_EQ(watchdog_code(first), "{\"code\":0") << "another account's sign-in changes nothing";

  ReferenceService::SignedIn second = svc.sign_in(kVipUser, kVipPassword);
  EXPECT_NE(first.token, second.token);
  EXPECT_EQ(watchdog_code(first), "{\"code\":1");
  EXPECT_EQ(watchdog_code(second), "{\"code\":0");
  EXPECT_EQ(watchdog_code(other_account), "{\"code\":0");
  EXPECT_EQ(get("/Ucenter", first.cookies).body.find("basecrsfcode"), std::string::npos);
}

}  // namespace
}  // namespace testsupport

namespace testsupport {
namespace {

TEST(ServiceFixedPorts, StartsOnTheBuildTimeOriginPorts) {
  ReferenceService svc(ReferenceService::fixed_ports());
  EXPECT_EQ(svc.https_port(), ReferenceService::fixed_ports().https_port);
  EXPECT_EQ(svc.http_port(), ReferenceService::fixed_ports().http_port);
  // Port 0 is excluded so that the fixed ports are real ones rather than a request for any free
  // port.
  EXPECT_NE(svc.https_port(), 0);
  FetchRequest r;
  r.url = svc.origin() + "/Ucenter";
  EXPECT_EQ(fetch(r).status, 200);
}

}  // namespace
}  // namespace testsupport
