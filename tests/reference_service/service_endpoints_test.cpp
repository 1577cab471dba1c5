// The reference service's account endpoints after sign-in: membership, rewrite, watchdog,
// check-in and registration, over real HTTPS.
#include "http_fetch.h"
#include "reference_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace testsupport {
namespace {

// Every path is relative to svc.origin(); kWatchdog ends in "csrfToken=" so that each case appends
// its token exactly as given, encoded or not.
const char* kMembership = "/zb_users/plugin/tavro_us/json/Get.php?type=UpvipHtml";
const char* kWatchdog = "/zb_users/plugin/tavro_us/json/Get.php?type=UserNav&csrfToken=";
const char* kStandard = "/zb_users/theme/Tavro_Ai/data/novip.php?type=cx";
const char* kVip = "/zb_users/theme/Tavro_Ai/data/vip.php?type=cx";
const char* kCheckIn = "/zb_users/plugin/tavro_us/cmd.php?act=qiandao";
const char* kRegister = "/zb_users/plugin/tavro_us/cmd.php?act=reg";
const char* kCaptcha = "/zb_users/plugin/tavro_us/function/yanzhengcode.php";

bool pure_ascii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// The value between "key":" and the next unescaped quote, \uXXXX decoded to UTF-8.
std::string json_string(const std::string& json, const std::string& key) {
  // Matches only the exact form "key":" with no space after the colon, and takes the first such
  // match anywhere in the text; "<missing>" makes a comparison with any expected value fail with a
  // readable result.
  std::size_t at = json.find("\"" + key + "\":\"");
  if (at == std::string::npos) return "<missing>";
  std::string out;
  // The value starts key.size() + 4 characters past the match, past the two quotes, the colon and
  // the opening quote: for "msg" that is 7 characters. Reading stops at the first unescaped quote
  // or at the end of the text.
  for (std::size_t i = at + key.size() + 4; i < json.size() && json[i] != '"'; ++i) {
    if (json[i] != '\\') {
      out += json[i];
      continue;
    }
    char e = json[++i];
    if (e != 'u') {
      out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
      continue;
    }
    // The four hex digits after 'u' give the code point; i += 4 leaves i on the last digit, and
    // the loop's ++i steps past it.
    const auto cp = static_cast<unsigned>(std::stoul(json.substr(i + 1, 4), nullptr, 16));
    i += 4;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// gtest builds a new fixture for each test, so each test has its own svc and sees no other test's
// points, check-ins or sessions.
class ServiceEndpoints : public ::testing::Test {
 protected:
  ReferenceService svc;

  // `path` carries the query string as well; an empty `cookie` makes the call as a signed-out
  // visitor.
  FetchReply call(const std::string& method, const std::string& path, const std::string& body,
                  const std::string& cookie) {
    FetchRequest r;
    r.method = method;
    r.url = svc.origin() + path;
    r.body = body;
    r.cookie = cookie;
    return fetch(r);
  }
  // The text is percent-encoded because a raw '+' would read as a space. For example, "a+b" at
  // strength 2 is sent as "Center=a%2Bb&Cate=2&vfcode=".
  FetchReply rewrite(const char* endpoint, const std::string& cookie, const std::string& text, int strength) {
    return call("POST", endpoint, "Center=" + percent_encode(text) + "&Cate=" + std::to_string(strength) + "&vfcode=",
                cookie);
  }
};

// rfind(prefix, 0) == 0 is how these tests check that a reply starts with a prefix. The code tells
// the cases apart: 0 for a session with its own token, 1 with no cookie, 2 with one account's
// token under another account's cookies.
TEST_F(ServiceEndpoints, MembershipTellsVipFromRegisteredAndNeedsTheSessionAndToken) {
  auto vip = svc.sign_in(kVipUser, kVipPassword);
  auto demo = svc.sign_in(kDemoUser, kDemoPassword);
  std::string vip_reply = call("POST", kMembership, "csrfToken=" + percent_encode(vip.token), vip.cookies).body;
  EXPECT_EQ(vip_reply.rfind("{\"code\":0,", 0), 0u) << vip_reply;
  EXPECT_EQ(json_string(vip_reply, "levename"), "VIP会员");
  EXPECT_EQ(json_string(vip_reply, "utime"), kVipExpiry);
  EXPECT_TRUE(pure_ascii(vip_reply));

  // The token as the page shows it (not encoded) is accepted too.
  std::string demo_reply = call("POST", kMembership, "csrfToken=" + demo.token, demo.cookies).body;
  EXPECT_EQ(json_string(demo_reply, "levename"), "注册会员");

  // Without a cookie the service answers code 1.
  EXPECT_EQ(call("POST", kMembership, "csrfToken=" + percent_encode(vip.token), "").body.rfind("{\"code\":1,", 0), 0u);
  // The demo account's token under the VIP session's cookie gets code 2.
  EXPECT_EQ(call("POST", kMembership, "csrfToken=" + percent_encode(demo.token), vip.cookies).body.rfind("{\"code\":2,", 0),
            0u);
}

TEST_F(ServiceEndpoints, WatchdogAcceptsOnlyTheEncodedTokenOfALiveSession) {
  auto s = svc.sign_in(kDemoUser, kDemoPassword);
  // The unencoded case is a real test only if the token holds a '+'; otherwise sending it raw
  // would look the same as sending it encoded.
  ASSERT_NE(s.token.find('+'), std::string::npos) << "tokens carry '+' so a missing encoding shows";
  struct Case {
    std::string token;
    std::string cookie;
    const char* expected;
  };
  // The first case is the only one expected to pass. The others send the token unencoded, send no
  // token, send no session, or send a made-up sid that names no session.
  const Case cases[] = {
      {percent_encode(s.token), s.cookies, "{\"code\":0,"},
      {s.token, s.cookies, "{\"code\":1,"},  // "+" unencoded reads as a space
      {"", s.cookies, "{\"code\":1,"},
      {percent_encode(s.token), "", "{\"code\":1,"},
      {percent_encode(s.token), "sid=0123", "{\"code\":1,"},
  };
  for (const Case& c : cases) {
    std::string body = call("GET", kWatchdog + c.token, "", c.cookie).body;
    EXPECT_EQ(body.rfind(c.expected, 0), 0u) << "token " << c.token << " cookie " << c.cookie << ": " << body;
    EXPECT_TRUE(pure_ascii(body));
  }
}

// The rewrite takes both endpoints as the VIP user, because the demo account's points could run
// out.
TEST_F(ServiceEndpoints, RewriteStrengthsChangeProgressivelyMoreAndResultIsTheLastMember) {
  auto s = svc.sign_in(kVipUser, kVipPassword);
  const std::string text = "今天天气非常好，我们开始学习中文。因为工作需要，所以经常使用这个方法/技巧 a+b。";
  // The results are indexed by strength 1 to 3, and slot 0 is never used.
  std::string results[4];
  for (int strength = 1; strength <= 3; ++strength) {
    // The standard endpoint runs first for each strength, so results[strength] still holds its
    // result when the VIP result is compared to it, and is then overwritten by the VIP result.
    for (const char* endpoint : {kStandard, kVip}) {
      FetchReply reply = rewrite(endpoint, s.cookies, text, strength);
      ASSERT_EQ(reply.status, 200);
      EXPECT_NE(reply.headers.find("Content-Type: application/json; charset=utf-8"), std::string::npos);
      EXPECT_TRUE(pure_ascii(reply.body)) << reply.body;
      EXPECT_EQ(reply.body.rfind("{\"code\":0,", 0), 0u);
      // The standard endpoint returns its result in "html" and the VIP endpoint in "text".
      const std::string field = endpoint == kStandard ? "html" : "text";
      EXPECT_NE(reply.body.find(",\"" + field + "\":\""), std::string::npos) << reply.body;
      // A body ending in "} means a string is the last member, so the result field closes the
      // object.
      EXPECT_EQ(reply.body.substr(reply.body.size() - 2), "\"}") << "the result is the last member";
      // The input holds "方法/技巧", so its slash must show up escaped in every reply.
      EXPECT_NE(reply.body.find("\\/"), std::string::npos) << "'/' goes out escaped";
      std::string result = json_string(reply.body, field);
      if (endpoint == kVip) {
        EXPECT_EQ(result, results[strength]) << "both endpoints rewrite alike";
      }
      results[strength] = result;
    }
  }
  // Each strength must differ from the one below it, and strength 1 from the input.
  EXPECT_NE(results[1], text);
  EXPECT_NE(results[2], results[1]);
  EXPECT_NE(results[3], results[2]);
  EXPECT_NE(results[1].find("今日"), std::string::npos) << results[1];
  EXPECT_NE(results[2].find("咱们"), std::string::npos) << results[2];
  // Strength 3 moves the first clause of each sentence to its end.
  EXPECT_EQ(results[3].rfind("咱们", 0), 0u) << results[3];
  // Text that is not Chinese, such as "a+b", survives even the strongest rewrite.
  EXPECT_NE(results[3].find("a+b"), std::string::npos);
  // The same input gives the same output.
  EXPECT_EQ(json_string(rewrite(kVip, s.cookies, text, 3).body, "text"), results[3]);
}

// The rewrite costs one point per started hundred characters, starting from 3 points. 101
// characters cost 2, leaving 1. The second 101 needs 2, so it is refused. A single character costs
// 1, leaving 0.
TEST_F(ServiceEndpoints, RewriteCostsAPointPerStartedHundredCharactersAndRefusesWhenShort) {
  auto s = svc.sign_in(kDemoUser, kDemoPassword);
  svc.set_points(kDemoUser, 3);
  std::string hundred_and_one(101, 'x');
  EXPECT_EQ(rewrite(kStandard, s.cookies, hundred_and_one, 1).body.rfind("{\"code\":0,", 0), 0u);
  EXPECT_EQ(svc.points(kDemoUser), 1);
  std::string refused = rewrite(kStandard, s.cookies, hundred_and_one, 1).body;
  EXPECT_EQ(refused.rfind("{\"code\":2,", 0), 0u) << refused;
  EXPECT_NE(json_string(refused, "msg").find("积分不足"), std::string::npos);
  EXPECT_EQ(svc.points(kDemoUser), 1) << "a refusal costs nothing";
  EXPECT_EQ(rewrite(kStandard, s.cookies, "中", 1).body.rfind("{\"code\":0,", 0), 0u);
  EXPECT_EQ(svc.points(kDemoUser), 0);
  // An empty cookie is answered with code 1, before any point is checked.
  EXPECT_EQ(rewrite(kStandard, "", "中", 1).body.rfind("{\"code\":1,", 0), 0u) << "signed out";
}

// The reward is fixed at 10 points, and the second check-in on the same day adds nothing, so the
// total rises by exactly 10.
TEST_F(ServiceEndpoints, CheckInRewardsOncePerDay) {
  auto s = svc.sign_in(kDemoUser, kDemoPassword);
  long before = svc.points(kDemoUser);
  std::string first = call("POST", kCheckIn, "", s.cookies).body;
  std::string second = call("POST", kCheckIn, "", s.cookies).body;
  EXPECT_TRUE(pure_ascii(first) && pure_ascii(second));
  EXPECT_EQ(json_string(first, "msg"), "签到成功，获得10积分");
  EXPECT_NE(json_string(second, "msg"), json_string(first, "msg"));
  EXPECT_NE(json_string(second, "msg").find("已经签到"), std::string::npos);
  EXPECT_EQ(svc.points(kDemoUser), before + 10);
  // reset_checkin lets the same account check in again without waiting for another day.
  svc.reset_checkin(kDemoUser);
  EXPECT_EQ(json_string(call("POST", kCheckIn, "", s.cookies).body, "msg"), "签到成功，获得10积分");
  // Signed out, the reply asks the user to sign in; its message contains "登录".
  EXPECT_NE(json_string(call("POST", kCheckIn, "", "").body, "msg").find("登录"), std::string::npos);
}

TEST_F(ServiceEndpoints, RegistrationStoresTheDigestOfTheGbkPasswordAndRefusesBadInput) {
  // Each registration first loads a captcha to start its own session, and uses the code that
  // session was shown unless right_code is false, in which case it sends "x".
  auto register_with = [&](const std::string& user, const std::string& password, const std::string& email,
                           bool right_code) {
    std::string cookies = merge_cookies("", call("GET", kCaptcha, "", "").set_cookies);
    std::string code = right_code ? svc.captcha_code(cookies) : "x";
    std::string body = "username=" + percent_encode(user) + "&password=" + percent_encode(password) +
                       "&passwords=" + percent_encode(password) + "&email=" + percent_encode(email) +
                       "&vercode=" + code;
    return call("POST", kRegister, body, cookies).body;
  };
  // The password holds non-ASCII text and a '+', so both percent-encoding and the GBK digest below
  // are exercised.
  std::string ok = register_with("新用户", "密码abc+1", "new.user@example.com", true);
  EXPECT_EQ(ok.rfind("{\"code\":0,", 0), 0u) << ok;
  EXPECT_TRUE(pure_ascii(ok));

  struct Case {
    const char* user;
    const char* email;
    bool right_code;
    const char* code_prefix;
  };
  // The order matters: "新用户" counts as taken only because the registration above succeeded. An
  // empty name gives code 2 and a bad address code 6. Every refusal must still carry a message.
  const Case refusals[] = {
      {"other", "a@b.cn", false, "{\"code\":1,"},                // wrong captcha
      {"新用户", "a@b.cn", true, "{\"code\":3,"},                 // name taken
      {kDemoUser, "a@b.cn", true, "{\"code\":3,"},
      {"third", "not-an-address", true, "{\"code\":6,"},
      {"", "a@b.cn", true, "{\"code\":2,"},
  };
  for (const Case& c : refusals) {
    std::string reply = register_with(c.user, "pw", c.email, c.right_code);
    EXPECT_EQ(reply.rfind(c.code_prefix, 0), 0u) << c.user << " " << c.email << ": " << reply;
    EXPECT_NE(json_string(reply, "msg"), "") << reply;
  }

  // The new account signs in with the MD5 of the password's GBK bytes: 密码 is C3 DC C2 EB.
  const std::string gbk_password = "\xC3\xDC\xC2\xEB" "abc+1";
  // A fresh captcha session is needed because each sign-in attempt spends the code.
  std::string cookies = merge_cookies("", call("GET", kCaptcha, "", "").set_cookies);
  // The password field is the MD5 hex of the GBK bytes, not of the UTF-8 bytes, so a digest of the
  // UTF-8 text would fail here.
  std::string body = "username=" + percent_encode("新用户") + "&password=" + md5_hex(gbk_password) +
                     "&vercode=" + svc.captcha_code(cookies) + "&savedate=0";
  EXPECT_EQ(call("POST", "/zb_users/plugin/tavro_us/cmd.php?act=verify", body, cookies).body.rfind("{\"code\":0,", 0), 0u);

  // A user name sent as typed, in raw GBK bytes rather than percent-encoded UTF-8, names the same account.
  cookies = merge_cookies("", call("GET", kCaptcha, "", "").set_cookies);
  // The name goes into the body unencoded, as raw bytes.
  body = "username=\xD0\xC2\xD3\xC3\xBB\xA7&password=" + md5_hex(gbk_password) + "&vercode=" + svc.captcha_code(cookies) +
         "&savedate=0";
  EXPECT_EQ(call("POST", "/zb_users/plugin/tavro_us/cmd.php?act=verify", body, cookies).body.rfind("{\"code\":0,", 0), 0u);
}

}  // namespace
}  // namespace testsupport

namespace testsupport {
namespace {

TEST(ServiceDataDir, AccountsSurviveARestartAndABadFileStopsTheStart) {
  namespace fs = std::filesystem;
  // The process id keeps runs on one machine apart, and remove_all first clears anything left from
  // an earlier run.
  fs::path dir = fs::temp_directory_path() / ("refsvc-data-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ReferenceServiceOptions options;
  options.extra_args = {"--data-dir", dir.string()};
  {
    ReferenceService first(options);
    // The points set here can only reach the second service through the data folder, written by
    // the time this scope ends, as the next line asserts.
    first.set_points(kDemoUser, 7);
  }
  ASSERT_TRUE(fs::exists(dir / "accounts.json"));
  {
    ReferenceService second(options);
    EXPECT_EQ(second.points(kDemoUser), 7);
    // An account that was never changed keeps its starting balance after the reload.
    EXPECT_EQ(second.points(kVipUser), 100000);
    second.sign_in(kVipUser, kVipPassword);
  }
  // The file is cut down to unfinished JSON, which must make the service's constructor throw
  // instead of starting with no accounts.
  std::ofstream(dir / "accounts.json", std::ios::trunc) << "{\"accounts\": [";
  EXPECT_THROW(ReferenceService broken(options), std::runtime_error);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace testsupport
