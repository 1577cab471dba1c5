/*
 * Applies the workspace's text rules without touching any window: line-break fixing, the article's
 * refusal check, the count caption, and mode and membership captions. Each function works on its
 * own input.
 */
#include "workspace/article_rules.h"

#include "shell/code_pages.h"

namespace workspace {

std::string with_crlf_line_breaks(const std::string& text) {
  std::string out;
  // One sixteenth of the size is reserved for added CRs, a guess that only affects reallocation.
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A line feed is a single byte in GBK and never the second byte of a character.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string article_refusal(const std::string& article) {
  // Emptiness is checked first, so an empty article never reaches the count.
  if (article.empty()) return text::gbk("亲,内容不能为空的哦！");
  if (text::char_count(article) > kMaxArticleChars) {
    return text::gbk("亲,你输入的文字过多,为保证重写质量请低于2000字！");
  }
  return {};
}

std::string count_caption(long count) {
  // Exactly kMaxArticleChars still shows the number: 2000 shows "2000", while 2001 shows the
  // over-limit caption.
  return count > kMaxArticleChars ? text::gbk("超额啦！") : std::to_string(count);
}

ModeChoice allowed_mode(int chosen, bool is_vip) {
  // Mode 0 is open to everyone. For a non-VIP any other choice is replaced by 0 with a refusal.
  if (is_vip || chosen == 0) return ModeChoice{chosen, {}};
  return ModeChoice{0, text::gbk("你还不是VIP会员，注册会员请使用V1写作")};
}

MembershipCaptions membership_captions(bool is_vip, const std::string& vip_expiry) {
  if (!is_vip) return MembershipCaptions{text::gbk("注册会员"), {}};
  return MembershipCaptions{text::gbk("VIP会员"), text::gbk("VIP会员到期时间：") + vip_expiry};
}

}  // namespace workspace
