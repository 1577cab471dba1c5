/*
 * Rewrites Chinese text by fixed table lookups on UTF-32 code points. make_table builds each table
 * once, substitute replaces matches from left to right, and reorder_clauses rotates
 * comma-separated clauses. rewrite_text chains these by strength, running the phrase table before
 * the synonym table so that a phrase is replaced whole before its words could be.
 */
#include "rewriter.h"

#include "text_utils.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace refsvc {
namespace {

using Table = std::vector<std::pair<std::u32string, std::u32string>>;

Table make_table(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  Table table;
  for (const auto& [from, to] : pairs) table.emplace_back(utf8_to_u32(from), utf8_to_u32(to));
  // Longest first, so a longer word wins over a shorter one inside it.
  std::stable_sort(table.begin(), table.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  return table;
}

const Table& synonyms() {
  static const Table table = make_table({
      {"今天", "今日"}, {"非常", "十分"}, {"美丽", "漂亮"}, {"重要", "关键"}, {"发现", "察觉"},
      {"开始", "着手"}, {"认为", "觉得"}, {"因为", "由于"}, {"所以", "因此"}, {"但是", "然而"},
      {"快乐", "愉快"}, {"方法", "办法"}, {"问题", "难题"}, {"帮助", "协助"}, {"需要", "需求"},
      {"能够", "可以"}, {"已经", "早已"}, {"立刻", "马上"}, {"喜欢", "喜爱"}, {"文章", "文稿"},
      {"中文", "汉语"}, {"天气", "气候"}, {"朋友", "友人"}, {"工作", "职业"}, {"学习", "研习"},
      {"简单", "容易"}, {"迅速", "快速"}, {"经常", "时常"}, {"提高", "提升"}, {"使用", "运用"},
  });
  return table;
}

const Table& phrases() {
  static const Table table = make_table({
      {"总而言之", "综上所述"}, {"众所周知", "大家都知道"}, {"与此同时", "在这个时候"},
      {"一方面", "从一个角度看"}, {"毫无疑问", "不容置疑"}, {"越来越", "日益"},
      {"随着", "伴随着"}, {"我们", "咱们"}, {"这个", "此"}, {"那个", "彼"},
      {"很多", "许多"}, {"一些", "若干"}, {"非常好", "相当不错"}, {"的时候", "之时"},
  });
  return table;
}

std::u32string substitute(const std::u32string& text, const Table& table) {
  std::u32string out;
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [from, to] : table) {
      // At each position the first matching entry, which is also the longest, is used and the scan
      // jumps past it, so replaced text is never matched again. With no match, one code point is
      // copied.
      if (text.compare(i, from.size(), from) == 0) {
        out += to;
        i += from.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

bool ends_sentence(char32_t c) {
  return c == U'。' || c == U'！' || c == U'？' || c == U'；' || c == U'\n' || c == U'.' || c == U'!' ||
         c == U'?';
}

// Within each sentence, the clauses separated by "，" (or ",") are rotated by one: the first
// clause moves to the end. Sentence ends and line breaks stay where they are.
std::u32string reorder_clauses(const std::u32string& text) {
  std::u32string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && !ends_sentence(text[end])) ++end;
    std::u32string body = text.substr(start, end - start);
    std::vector<std::u32string> clauses;
    std::size_t from = 0;
    for (std::size_t k = 0; k <= body.size(); ++k) {
      if (k == body.size() || body[k] == U'，' || body[k] == U',') {
        clauses.push_back(body.substr(from, k - from));
        from = k + 1;
      }
    }
    // A sentence with a single clause, or with an empty clause such as one from a leading or
    // doubled comma, is copied unchanged. Example: "A，B，C。" becomes "B，C，A。". Clauses split at an
    // ASCII comma are rejoined with "，".
    if (clauses.size() >= 2 && std::none_of(clauses.begin(), clauses.end(),
                                            [](const std::u32string& c) { return c.empty(); })) {
      std::rotate(clauses.begin(), clauses.begin() + 1, clauses.end());
      for (std::size_t k = 0; k < clauses.size(); ++k) {
        if (k) out += U'，';
        out += clauses[k];
      }
    } else {
      out += body;
    }
    // The terminator is copied after its sentence; text that ends without one simply stops.
    if (end < text.size()) out += text[end];
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string rewrite_text(const std::string& text, int strength) {
  // Any value other than 1, 2 or 3, including 0 and negatives, runs as strength 1.
  if (strength < 1 || strength > 3) strength = 1;
  std::u32string t = utf8_to_u32(text);
  // Example: at strength 1, "非常好" becomes "十分好" through the synonym table. At strength 2, the
  // phrase table first turns it into "相当不错", which the synonym pass then leaves alone.
  if (strength >= 2) t = substitute(t, phrases());
  t = substitute(t, synonyms());
  if (strength >= 3) t = reorder_clauses(t);
  return u32_to_utf8(t);
}

}  // namespace refsvc
