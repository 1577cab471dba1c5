// The workspace window's rules, without a window: article checks, count caption, the modes
// of registered members and the membership captions.
#include <gtest/gtest.h>

#include "shell/code_pages.h"
#include "workspace/article_rules.h"

namespace {

using text::gbk;

std::string repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

// The limit counts characters, not bytes: 2000 Chinese characters pass although they take 4000
// bytes in GBK, and 2001 ASCII letters are refused just like 2001 Chinese characters. Spaces alone
// count as content.
TEST(ArticleRefusal, EmptyOrOverTwoThousandCharactersIsRefused) {
  const std::string empty = gbk("亲,内容不能为空的哦！");
  const std::string too_long = gbk("亲,你输入的文字过多,为保证重写质量请低于2000字！");
  const struct {
    const char* what;
    std::string article;
    std::string refusal;
  } cases[] = {
      {"empty", "", empty},
      {"spaces only are content", "   ", ""},
      {"2000 Chinese characters", repeat(gbk("中"), 2000), ""},
      {"2001 Chinese characters", repeat(gbk("中"), 2001), too_long},
      {"2001 ASCII letters", repeat("a", 2001), too_long},
      {"mixed", gbk("中文ab"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(workspace::article_refusal(c.article), c.refusal) << c.what;
}

// Only a bare LF is widened. An existing CRLF is left alone rather than doubled, and a lone CR is
// kept as it is.
TEST(LineBreaks, EveryLineFeedBecomesCrLfOnce) {
  const struct {
    std::string given, expected;
  } cases[] = {
      {"", ""},
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"\n\n", "\r\n\r\n"},
      {"a\rb", "a\rb"},
      {gbk("第一段\n第二段\n"), gbk("第一段\r\n第二段\r\n")},
  };
  for (const auto& c : cases) EXPECT_EQ(workspace::with_crlf_line_breaks(c.given), c.expected) << c.given;
  // Each break counts as the two characters the service receives.
  EXPECT_EQ(text::char_count(workspace::with_crlf_line_breaks(gbk("一\n二"))), 4);
}

// Counts up to the limit show as plain numbers; 2001 shows the warning instead.
TEST(CountCaption, ShowsTheCountUpToTheLimitAndAWarningAbove) {
  EXPECT_EQ(workspace::count_caption(0), "0");
  EXPECT_EQ(workspace::count_caption(2000), "2000");
  EXPECT_EQ(workspace::count_caption(2001), gbk("超额啦！"));
}

// Modes are 0, 1 and 2. A registered member who chooses 1 or 2 gets mode 0 together with the
// refusal, and one who chooses 0 gets no refusal. A VIP member gets the chosen mode in each case.
TEST(AllowedMode, RegisteredMembersAreHeldToV1AndVipMembersChooseFreely) {
  const std::string refusal = gbk("你还不是VIP会员，注册会员请使用V1写作");
  const struct {
    int chosen;
    bool is_vip;
    int mode;
    std::string refusal;
  } cases[] = {
      {0, false, 0, ""}, {1, false, 0, refusal}, {2, false, 0, refusal},
      {0, true, 0, ""},  {1, true, 1, ""},       {2, true, 2, ""},
  };
  for (const auto& c : cases) {
    const workspace::ModeChoice choice = workspace::allowed_mode(c.chosen, c.is_vip);
    EXPECT_EQ(choice.mode, c.mode) << c.chosen << c.is_vip;
    EXPECT_EQ(choice.refusal, c.refusal) << c.chosen << c.is_vip;
  }
}

// The expiry date is appended unchanged after the VIP label. For a registered member, the date
// passed in is not used and the expiry caption is empty.
TEST(MembershipCaptions, VipMembersSeeTheirExpiryRegisteredMembersNone) {
  const workspace::MembershipCaptions vip = workspace::membership_captions(true, "2027-12-31 23:59:59");
  EXPECT_EQ(vip.group, gbk("VIP会员"));
  EXPECT_EQ(vip.expiry, gbk("VIP会员到期时间：") + "2027-12-31 23:59:59");
  const workspace::MembershipCaptions member = workspace::membership_captions(false, "ignored");
  EXPECT_EQ(member.group, gbk("注册会员"));
  EXPECT_EQ(member.expiry, "");
}

}  // namespace
