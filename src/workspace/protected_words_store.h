// The protected words of each account, kept in a small SQLite file of their own in the
// user's data folder ("protected_words.sqlite"), one row per word, in the order added.
// Used from one thread at a time; small enough to read on the window's thread.
#pragma once

#include <string>
#include <vector>

#include "workspace/sqlite_database.h"

namespace workspace {

class ProtectedWordsStore {
 public:
  explicit ProtectedWordsStore(std::string path);

  // The account's words (GBK), in the order added; empty when there are none or the file
  // cannot be used.
  std::vector<std::string> load(const std::string& account);
  // Replaces the account's words: empty ones and repeats left out. False when not saved.
  bool save(const std::string& account, const std::vector<std::string>& words);

 private:
  bool usable();
  SqliteDatabase db_;
};

// Where the words live; a test may point it elsewhere.
std::string protected_words_path();
void override_protected_words_path_for_testing(const std::string& path);

// The words as the writer types them in the dialog: one per line, trimmed of spaces, empty
// lines and repeats dropped.
std::vector<std::string> tidy_protected_words(const std::vector<std::string>& words);

}  // namespace workspace
