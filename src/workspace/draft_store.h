// The writer's draft: the article as typed and the before and after texts of the last
// finished rewrite, kept per account in a small SQLite file in the user's data folder, so
// that no ending of the program (a crash or a power cut included) loses the writer's work.
// Every change is one transaction: the file holds the old draft or the new one, never half.
#pragma once

#include <optional>
#include <string>

struct sqlite3;

namespace workspace {

struct Draft {
  std::string article;  // GBK, line breaks as CR LF
  std::string before;   // GBK, the before box of the last finished rewrite
  std::string after;    // GBK, the after box of the last finished rewrite
};

class DraftStore {
 public:
  // Opens (creating the folders and the file) on first use; a file that cannot be opened or
  // read makes every call fail quietly: the program goes on without drafts.
  explicit DraftStore(std::string path);
  ~DraftStore();
  DraftStore(const DraftStore&) = delete;
  DraftStore& operator=(const DraftStore&) = delete;

  // The draft of `account`, if it has one.
  std::optional<Draft> load(const std::string& account);
  // Keeps the article; an empty article forgets the account's whole draft.
  bool save_article(const std::string& account, const std::string& article);
  // Keeps the texts of a finished rewrite beside the article.
  bool save_result(const std::string& account, const std::string& before, const std::string& after);

  const std::string& path() const { return path_; }

 private:
  bool open();
  bool run(const char* sql, const std::string& account, const std::string* first, const std::string* second);

  std::string path_;
  sqlite3* db_ = nullptr;
  bool failed_ = false;
};

// Where drafts live: the user's data folder ("$XDG_DATA_HOME/rewrite-client/drafts.sqlite" or
// "~/.local/share/rewrite-client/drafts.sqlite"; "%LOCALAPPDATA%\rewrite-client\drafts.sqlite"
// on Windows), never beside the program.
std::string draft_store_path();

// Test hook: another place for drafts (empty: the normal one).
void override_draft_store_path_for_testing(const std::string& path);

}  // namespace workspace
