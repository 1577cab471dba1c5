// A selection of the after box widened to whole sentences, and the question before sending.
#include <gtest/gtest.h>

#include <string>

#include "shell/code_pages.h"
#include "workspace/sentence_span.h"

namespace {

// Finds the selection's first occurrence at or after skip, widens it, and returns the range as
// UTF-8 so the expected values can be written plainly.
std::string widened(const std::u16string& text, const std::u16string& selected, std::size_t skip = 0) {
  const std::size_t start = text.find(selected, skip);
  const workspace::BoxRange range = workspace::widen_to_sentences(text, start, start + selected.size());
  return text::wide_to_multibyte(text.substr(range.start, range.length), text::kCodePageUtf8);
}

// Sentences end after 。！？；. A line break also ends a sentence but is not part of it, and spaces at
// the start of a line are left out. The last sentence, which has no end mark, runs to the end of
// the text.
TEST(SentenceSpan, ASelectionGrowsToTheWholeSentencesItTouches) {
  const std::u16string text = u"第一句话。第二句很长，有逗号！第三句？\n  新段落第一句；第二句没有结尾";
  const struct {
    const char* what;
    std::u16string selected;
    std::string sentences;
  } cases[] = {
      {"inside one sentence", u"二句很", "第二句很长，有逗号！"},
      {"a whole sentence stays", u"第一句话。", "第一句话。"},
      {"across two sentences", u"话。第二", "第一句话。第二句很长，有逗号！"},
      {"up to a line break, which stays out", u"三句", "第三句？"},
      {"after a line break, leading spaces left out", u"段落", "新段落第一句；"},
      {"the last sentence without an end", u"没有", "第二句没有结尾"},
      {"the whole text", text, "第一句话。第二句很长，有逗号！第三句？\n  新段落第一句；第二句没有结尾"},
  };
  for (const auto& c : cases) EXPECT_EQ(widened(text, c.selected), c.sentences) << c.what;
}

// A closing quote or bracket right after the end mark belongs to the sentence before it. A
// selection that only touches the quote still widens to the whole sentence.
TEST(SentenceSpan, ClosingQuotesStayWithTheirSentence) {
  const std::u16string text = u"他说：“今天很好。”我们走吧。";
  EXPECT_EQ(widened(text, u"今天"), "他说：“今天很好。”");
  EXPECT_EQ(widened(text, u"很好。”"), "他说：“今天很好。”");
  EXPECT_EQ(widened(u"(see below) next", u"below)"), "(see below) next");
}

TEST(SentenceSpan, AnEmptyOrBlankSelectionChoosesNothing) {
  const std::u16string text = u"第一句。\n\n第二句。";
  // An empty selection widens to nothing.
  EXPECT_EQ(workspace::widen_to_sentences(text, 2, 2), workspace::BoxRange{});
  // A selection of only the two line feeds covers no sentence, so nothing is chosen.
  EXPECT_EQ(workspace::widen_to_sentences(text, 4, 6), workspace::BoxRange{});
  // An end past the text is clamped to its size. Starting on the 。 at index 3 then covers the
  // first sentence through to the end, including the line feeds between the sentences.
  EXPECT_EQ(workspace::widen_to_sentences(text, 3, 999), (workspace::BoxRange{0, text.size()}));
  EXPECT_EQ(workspace::widen_to_sentences(u"", 0, 0), workspace::BoxRange{});
}

TEST(SentenceSpan, TheQuestionNamesTheCharactersAndTheOneRequest) {
  // The question comes back in GBK and is compared as UTF-8. It always names exactly one request,
  // whatever the character count.
  EXPECT_EQ(text::gbk_to_utf8(workspace::selection_question(186)),
            "所选 186 字，将发送 1 次改写请求（按字数扣除积分），是否继续？");
}

}  // namespace
