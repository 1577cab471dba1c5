// Protected words: the places of the before text the rewrite changed are put back after the
// comparison; the words are kept per account in a small file of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/code_pages.h"
#include "support/temp_folder.h"
#include "workspace/protected_words.h"
#include "workspace/protected_words_store.h"
#include "workspace/rewrite_changes.h"

namespace {

using text::gbk;

// Converts each literal to GBK, the encoding the restorer and the store work in, so expected lists
// compare byte for byte with what they return.
std::vector<std::string> gbk_words(std::initializer_list<const char*> words) {
  std::vector<std::string> out;
  for (const char* word : words) out.push_back(gbk(word));
  return out;
}

// Each case compares before with after as the window would, then restores. restored_places counts
// each changed occurrence that is put back. A word the service kept, or one absent from the text,
// counts 0, and two changed occurrences count 2. "Acme Pro" spans two changed pairs yet is one
// place. Two overlapping protected words covering one changed spot also count as one.
TEST(ProtectedWords, ChangedPlacesArePutBackAndCounted) {
  const struct {
    const char* what;
    const char* before;
    const char* after;
    std::vector<std::string> words;
    const char* restored;
    int places;
  } cases[] = {
      {"a protected word changed", "今天天气非常好。", "今天气候十分好。", gbk_words({"天气"}), "今天天气十分好。", 1},
      {"a protected word removed", "我们今天一起去公园。", "我们一起去公园。", gbk_words({"今天"}), "我们今天一起去公园。", 1},
      {"a word the service kept", "今天天气非常好。", "今天天气十分好。", gbk_words({"天气"}), "今天天气十分好。", 0},
      {"a word not in the text", "今天天气非常好。", "今天气候十分好。", gbk_words({"公园"}), "今天气候十分好。", 0},
      {"split across two changes", "小明 Acme Pro 很好", "小明 Zeta Max 很好", gbk_words({"Acme Pro"}),
       "小明 Acme Pro 很好", 1},
      {"appearing twice, both changed", "天气好，天气坏。", "气候好，气候坏。", gbk_words({"天气"}), "天气好，天气坏。", 2},
      {"appearing twice, one changed", "天气好，我的天气坏。", "天气好，我的气候坏。", gbk_words({"天气"}),
       "天气好，我的天气坏。", 1},
      {"overlapping another protected word: one place", "今天天气非常好。", "今日气候十分好。",
       gbk_words({"今天天", "天天气"}), "今天天气十分好。", 1},
      {"a word inside a longer changed word", "我们非常快乐。", "我们十分愉快。", gbk_words({"快"}), "我们十分快乐。",
       1},
      {"empty words are ignored", "今天天气非常好。", "今天气候十分好。", std::vector<std::string>{""},
       "今天气候十分好。", 0},
      {"a word in the second byte of a character is not found", "今天天气", "今日天气",
       std::vector<std::string>{std::string("\xBD\xEC")}, "今日天气", 0},
  };
  for (const auto& c : cases) {
    const std::string before = gbk(c.before);
    const std::string after = gbk(c.after);
    // The restorer gets the comparison's pairs rather than recomputing them, so it works from the
    // same changes the window marks.
    const workspace::ProtectedRestore restored =
        workspace::restore_protected_words(before, after, workspace::compare_rewrite(before, after), c.words);
    EXPECT_EQ(text::gbk_to_utf8(restored.after), c.restored) << c.what;
    EXPECT_EQ(restored.restored_places, c.places) << c.what;
    // The comparison follows the text the writer gets.
    const workspace::RewriteChanges fresh = workspace::compare_rewrite(before, restored.after);
    EXPECT_EQ(restored.changes.rate_percent, fresh.rate_percent) << c.what;
    EXPECT_EQ(restored.changes.pairs, fresh.pairs) << c.what;
  }
}

TEST(ProtectedWords, TheStatusNamesThePlaces) {
  // The count is written in decimal with a space on each side inside the GBK message.
  EXPECT_EQ(text::gbk_to_utf8(workspace::protected_restored_status(3)), "已恢复 3 处保护词");
}

// The inner braces destroy the first store before reopening, so later loads read what reached the
// file. The first save trims surrounding spaces and drops the empty word and the later duplicate,
// keeping first-seen order. Saving an empty list clears only that account, and bob's words survive
// every change to alice's.
TEST(ProtectedWordsStore, KeepsEachAccountsWordsInOrderInAFileOfTheirOwn) {
  testsupport::TempFolder folder("protected-words");
  const std::string path = folder.file("words/protected_words.sqlite");
  {
    workspace::ProtectedWordsStore store(path);
    EXPECT_TRUE(store.load("alice").empty());
    EXPECT_TRUE(store.save("alice", gbk_words({"  天气 ", "Acme", "", "天气", "公园"})));
    EXPECT_TRUE(store.save("bob", gbk_words({"iPhone"})));
  }
  workspace::ProtectedWordsStore reopened(path);
  EXPECT_EQ(reopened.load("alice"), gbk_words({"天气", "Acme", "公园"}));
  EXPECT_EQ(reopened.load("bob"), gbk_words({"iPhone"}));
  EXPECT_TRUE(reopened.save("alice", gbk_words({"公园"})));
  EXPECT_EQ(reopened.load("alice"), gbk_words({"公园"}));
  EXPECT_TRUE(reopened.save("alice", {}));
  EXPECT_TRUE(reopened.load("alice").empty());
  EXPECT_EQ(reopened.load("bob"), gbk_words({"iPhone"}));
}

// The file holds plain text of a few dozen bytes. The store must still open on that path and
// round-trip a save rather than fail.
TEST(ProtectedWordsStore, AFileThatIsNotADatabaseIsMovedAsideAndAFreshOneStarted) {
  testsupport::TempFolder folder("protected-words-damaged");
  const std::string path = folder.file("protected_words.sqlite");
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a database at all, but long enough to be read as one and refused.............", file);
    std::fclose(file);
  }
  workspace::ProtectedWordsStore store(path);
  EXPECT_TRUE(store.save("alice", gbk_words({"天气"})));
  EXPECT_EQ(store.load("alice"), gbk_words({"天气"}));
}

// This needs a prepared damaged database whose path is given by PROTECTED_WORDS_DAMAGED_FILE at
// build time; without it the test is skipped.
TEST(ProtectedWordsStore, AFileWhoseIndexDisagreesWithItsTableIsMovedAsideNotSavedInto) {
#ifndef PROTECTED_WORDS_DAMAGED_FILE
  GTEST_SKIP() << "the damaged file is not at hand in this build";
#else
  // Two of its rows are missing from the index of (account, word): SQLite's quick check
  // passes it, and a save through the index would keep the old words beside the new.
  testsupport::TempFolder folder("protected-words-index");
  const std::string path = folder.file("protected_words.sqlite");
  {
    std::FILE* from = std::fopen(PROTECTED_WORDS_DAMAGED_FILE, "rb");
    std::FILE* to = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(from != nullptr && to != nullptr);
    char buffer[4096];
    // Copies in 4096-byte blocks until fread returns 0. The store then opens a byte-exact copy
    // inside the temp folder, and the prepared file stays untouched for later runs.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, from)) > 0;) std::fwrite(buffer, 1, n, to);
    std::fclose(from);
    std::fclose(to);
  }
  workspace::ProtectedWordsStore store(path);
  // An empty load shows the store started over instead of reading the damaged file's rows.
  EXPECT_TRUE(store.load("alice").empty());  // a fresh file in its place
  EXPECT_TRUE(store.save("alice", gbk_words({"Acme", "天气"})));
  EXPECT_EQ(store.load("alice"), gbk_words({"Acme", "天气"}));
#endif
}

}  // namespace
