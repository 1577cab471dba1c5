// The rules the workspace window applies to what the writer does, without any window: the
// checks on the article before a pass, the live count caption, the modes a registered
// member may use, and the membership captions of the top bar and the footer.
#pragma once

#include <string>

namespace workspace {

inline constexpr long kMaxArticleChars = 2000;

// The article box gives line feeds; the service and the count take each line break as
// CR LF. Turns every line feed not already after a CR into CR LF.
std::string with_crlf_line_breaks(const std::string& text);

// Why the article cannot be sent (GBK), or empty text when it can: it must hold something
// and at most kMaxArticleChars characters.
std::string article_refusal(const std::string& article);

// The count label under the article: the character count, or "超额啦！" above the limit.
std::string count_caption(long count);

struct ModeChoice {
  int mode = 0;         // the mode the list must show
  std::string refusal;  // GBK message to show first; empty when the choice stands
};

// Registered members write in V1 only: any other choice is refused and V1 is selected again.
ModeChoice allowed_mode(int chosen, bool is_vip);

struct MembershipCaptions {
  std::string group;   // "VIP会员" or "注册会员"
  std::string expiry;  // "VIP会员到期时间：" + expiry for VIP members; empty (hidden) otherwise
};

MembershipCaptions membership_captions(bool is_vip, const std::string& vip_expiry);

}  // namespace workspace
