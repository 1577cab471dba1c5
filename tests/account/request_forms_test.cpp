// What the sign-in and the registration send, and the checks before a registration.
#include <gtest/gtest.h>

#include "account/password_digest.h"
#include "account/registration.h"
#include "account/sign_in_flow.h"
#include "shell/code_pages.h"

namespace {

TEST(PasswordDigest, IsLowerCaseHexMd5OfTheGbkBytes) {
  // The expected strings are lower-case hex with no prefix or separators, for empty and short
  // ASCII input.
  EXPECT_EQ(account::md5_hex(""), "d47674ac2c7e54972b55dccb0338e717");
  EXPECT_EQ(account::md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // GBK bytes of 中文 are D6 D0 CE C4; their digest, not that of the UTF-8 form.
  EXPECT_EQ(account::md5_hex(text::gbk("中文")), account::md5_hex("\xD6\xD0\xCE\xC4"));
  // Hashing the UTF-8 form gives another digest, so a caller must convert with text::gbk before
  // md5_hex or the service sees a different password.
  EXPECT_NE(account::md5_hex(text::gbk("中文")), account::md5_hex("中文"));
}

TEST(SignInBody, EncodesNameAndCodeAndSendsOnlyTheDigest) {
  // Name and code are percent-encoded ("&" to %26, "=" to %3D, space to %20); the password travels
  // only as its digest, so its "+" and "%" never appear; savedate is always 0.
  EXPECT_EQ(account::sign_in_body("a&b=c", "p+w%", "1 2"),
            "username=a%26b%3Dc&password=" + account::md5_hex("p+w%") + "&vercode=1%202&savedate=0");
  // An empty password still sends a digest, the empty-input one checked above, and an empty code
  // leaves vercode with no value.
  EXPECT_EQ(account::sign_in_body(text::gbk("张"), "", ""),
            "username=%E5%BC%A0&password=d47674ac2c7e54972b55dccb0338e717&vercode=&savedate=0");
}

TEST(PageToken, IsTheTextBetweenTheMarkersOrEmpty) {
  // The token is the text after the "basecrsfcode:'" marker up to the next single quote.
  EXPECT_EQ(account::page_token("var x={basecrsfcode:'tok123',y:'z'}"), "tok123");
  // Without a closing quote the result is empty, not the rest of the page.
  EXPECT_EQ(account::page_token("basecrsfcode:'unterminated"), "");
  EXPECT_EQ(account::page_token("<html>signed out</html>"), "");
}

TEST(RegistrationChecks, ReportOnlyTheFirstEmptyBoxInOrder) {
  struct Case {
    account::RegistrationForm form;
    const char* message;
  };
  // Boxes are account, password, email and code in that order; the third row has a code but no
  // email and still reports the email.
  const Case cases[] = {
      {{"", "", "", ""}, "请输入您要注册的账号。"},
      {{"a", "", "", ""}, "请输入您注册账号的密码。"},
      {{"a", "p", "", "c"}, "请输入您要设定的邮箱地址。"},
      {{"a", "p", "e", ""}, "请输入验证码信息。"},
      {{" ", " ", " ", " "}, ""},  // blanks count as content
  };
  for (const Case& c : cases) {
    // The expected messages are converted with text::gbk, so the function returns GBK bytes; the
    // all-blank row expects an empty string, meaning nothing is missing.
    EXPECT_EQ(account::first_missing_field_message(c.form), text::gbk(c.message)) << c.message;
  }
}

TEST(RegistrationBody, EncodesEveryValueAndSendsThePasswordTwice) {
  account::RegistrationForm form{"new&user=1", "p+ss%20 w", "me@x.cn", "ab&c"};
  // Every value is percent-encoded, including the literal "%20" in the password, which becomes
  // %2520, and the same encoded password is sent under both password and passwords.
  EXPECT_EQ(account::registration_body(form),
            "username=new%26user%3D1&password=p%2Bss%2520%20w&passwords=p%2Bss%2520%20w"
            "&email=me%40x.cn&vercode=ab%26c");
}

}  // namespace
