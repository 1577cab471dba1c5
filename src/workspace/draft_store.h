// The writer's draft: the article as typed and the before and after texts of the last
// finished rewrite, kept per account in a small SQLite file in the user's data folder, so
// that no ending of the program (a crash or a power cut included) loses the writer's work.
// Every change is one transaction: the file holds the old draft or the new one, never half.
// Each change carries the time its text was taken: an older text never replaces a newer one,
// whichever process or retry writes last.
//
// A store is used from one thread at a time; see draft_saver.h for the window's way to it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "workspace/sqlite_database.h"

namespace workspace {

struct Draft {
  std::string article;  // GBK, line breaks as CR LF
  std::string before;   // GBK, the before box of the last finished rewrite
  std::string after;    // GBK, the after box of the last finished rewrite
};

// One change to an account's draft. An empty article forgets the whole draft.
struct DraftChange {
  std::string account;
  long long taken_ms = 0;  // when the text was taken from the boxes
  std::optional<std::string> article;
  std::optional<std::pair<std::string, std::string>> result;  // before, after
};

enum class DraftWrite {
  Written,  // on disk (or older than what is there: nothing to write)
  Busy,     // another connection held the file past the busy timeout: try again later
  Failed,   // the file or its folder refused it (`error` says why): try again later
};

class DraftStore {
 public:
  // Opens (creating the folders and the file, private to the user) on first use. A file
  // SQLite cannot use is moved aside as "<path>.corrupt-<ms>" and a fresh one started.
  // Nothing leaves a call as an exception.
  explicit DraftStore(std::string path, int busy_timeout_ms = 2000);

  SqliteOpen open();
  // Where an open moved an unusable file, once (empty afterwards and when none was moved).
  std::string take_moved_aside();

  // The draft of `account`, if it has one.
  std::optional<Draft> load(const std::string& account);
  // Writes the changes in one transaction; `error` gets the SQLite result of a failure.
  DraftWrite write(const DraftChange* changes, std::size_t count, int& error);
  DraftWrite write(const DraftChange& change, int& error) { return write(&change, 1, error); }
  // Convenience for one change taken now.
  bool save_article(const std::string& account, const std::string& article);
  bool save_result(const std::string& account, const std::string& before, const std::string& after);

  const std::string& path() const { return db_.path(); }

 private:
  bool usable(int& error);
  bool apply(const DraftChange& change, int& error);

  SqliteDatabase db_;
  std::string moved_aside_to_;
};

// Where drafts live: the user's data folder ("$XDG_DATA_HOME/rewrite-client/drafts.sqlite" or
// "~/.local/share/rewrite-client/drafts.sqlite"; "%LOCALAPPDATA%\rewrite-client\drafts.sqlite"
// on Windows), never beside the program.
std::string draft_store_path();

// Test hook: another place for drafts (empty: the normal one).
void override_draft_store_path_for_testing(const std::string& path);

// Milliseconds since the epoch, as the changes are stamped.
long long draft_clock_ms();

// "草稿无法保存：磁盘空间不足" and the like, for an SQLite result of a failed write (GBK).
std::string draft_failure_message(int error);
// "草稿文件无法读取，已移至 <path>，并新建了草稿文件。" (GBK; the path is GBK as well).
std::string draft_moved_aside_message(const std::string& moved_to);

}  // namespace workspace
