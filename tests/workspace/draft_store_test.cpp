// The drafts against real SQLite files: a file SQLite cannot use is moved aside and a fresh
// one started; an older text never replaces a newer one; saves wait out a lock another
// connection holds and are written once it is gone; two processes saving in a loop lose
// nothing of either; a save that cannot be written says why until one is; and the stores'
// files are private to the user.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "../shell/child_process.h"
#include "support/temp_folder.h"
#include "shell/code_pages.h"
#include "workspace/draft_saver.h"
#include "workspace/draft_store.h"
#include "workspace/history_store.h"

namespace {

using workspace::Draft;
using workspace::DraftChange;
using workspace::DraftEvent;
using workspace::DraftSaver;
using workspace::DraftStore;
using workspace::DraftWrite;

// A missing or unreadable file gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Keeps only the permission bits. A failed stat gives 0xFFFF, which never equals an expected mode.
unsigned mode_of(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0xFFFFu;
}

// Opens a fresh DraftStore on each call, so it sees what is on disk and not a saver's pending
// text.
std::optional<std::string> article_of(const std::string& path, const std::string& account) {
  const std::optional<Draft> draft = DraftStore(path).load(account);
  if (!draft) return std::nullopt;
  return draft->article;
}

// What a saver reported, gathered from its thread.
class Events {
 public:
  // The saver calls this from its own thread. It captures this, so Events must outlive the saver;
  // each test declares it first.
  DraftSaver::Listener listener() {
    return [this](const DraftEvent& event) {
      std::lock_guard<std::mutex> hold(lock_);
      events_.push_back(event);
      changed_.notify_all();
    };
  }
  int count(DraftEvent::Kind kind) {
    std::lock_guard<std::mutex> hold(lock_);
    int n = 0;
    for (const DraftEvent& event : events_) n += event.kind == kind ? 1 : 0;
    return n;
  }
  // The first event of `kind`, waited for up to `limit_ms` (a bound, not a measure).
  std::optional<DraftEvent> first(DraftEvent::Kind kind, int limit_ms = 20000) {
    // The predicate runs before any waiting, so an event already gathered returns at once. The
    // scan starts from the oldest event, so the first match wins.
    std::unique_lock<std::mutex> hold(lock_);
    std::optional<DraftEvent> found;
    changed_.wait_for(hold, std::chrono::milliseconds(limit_ms), [&] {
      for (const DraftEvent& event : events_) {
        if (event.kind == kind) found = event;
        if (found) return true;
      }
      return false;
    });
    return found;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<DraftEvent> events_;
};

constexpr DraftSaver::Timing kQuickRetries{100, 50, 3000};

class DraftStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }
  // The "data" folder does not exist yet, so the store has to create it.
  std::string path() const { return folder_.file("data/drafts.sqlite"); }

  testsupport::TempFolder folder_{"draft-store"};
};

TEST_F(DraftStoreTest, AnUnusableFileIsMovedAsideWithItsJournalsAndAFreshOneWorks) {
  const struct {
    const char* what;
    void (*make)(const std::string& file);
  } cases[] = {
      {"garbage bytes", [](const std::string& file) { write_file(file, std::string(5000, '\x5A')); }},
      {"a header overwritten",
       [](const std::string& file) {
         // The store is written first, then its first 21 bytes are overwritten in place.
         ASSERT_TRUE(DraftStore(file).save_article("alice", "old"));
         std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
         out.write("not a database at all", 21);
       }},
      {"a folder", [](const std::string& file) { std::filesystem::create_directory(file); }},
      {"a link to a database elsewhere",
       [](const std::string& file) {
         const std::string elsewhere = file + "-elsewhere";
         ASSERT_TRUE(DraftStore(elsewhere).save_article("alice", "elsewhere"));
         // The file path becomes a link. The case expects the link to be moved aside like a bad
         // file.
         std::filesystem::create_symlink(elsewhere, file);
       }},
      {"a table of that name that is not ours",
       [](const std::string& file) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
         // The table name matches but the columns do not.
         ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE drafts (x)", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, so no case sees another's leftovers.
    testsupport::TempFolder folder("draft-unusable");
    const std::string file = folder.file("drafts.sqlite");
    c.make(file);
    // Stale journals are planted beside each bad file; they must not be replayed into the new one.
    write_file(file + "-wal", "left-over log");
    write_file(file + "-shm", "left-over index");

    Events events;
    {
      DraftSaver saver(file, events.listener(), kQuickRetries);
      // Nothing can be loaded from the unusable file.
      EXPECT_FALSE(saver.load("alice").has_value());
      saver.save_article("alice", "fresh");
      ASSERT_TRUE(saver.wait_until_saved(20000));
    }
    ASSERT_EQ(events.count(DraftEvent::Kind::MovedAside), 1) << "said once";
    const std::string aside = events.first(DraftEvent::Kind::MovedAside)->moved_to;
    // rfind with position 0 is a prefix test: the moved name starts with the file name and
    // ".corrupt-".
    EXPECT_EQ(aside.rfind(file + ".corrupt-", 0), 0u) << aside;
    // symlink_status checks the moved entry itself, which also works when the entry is a link.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside)));
    // The left-over journals go with the file (or were dropped by SQLite when it found the
    // file damaged): never replayed into the fresh one.
    for (const char* suffix : {"-wal", "-shm"}) {
      EXPECT_NE(read_file(file + suffix), suffix == std::string("-wal") ? "left-over log" : "left-over index");
    }
    EXPECT_EQ(events.count(DraftEvent::Kind::Failed), 0);
    EXPECT_EQ(article_of(file, "alice"), "fresh");
  }
}

TEST_F(DraftStoreTest, AnOlderTextNeverReplacesANewerOne) {
  DraftStore store(path());
  int error = 0;
  // An empty article means the draft is forgotten. A result is a pair of before and after texts.
  const auto change = [](long long taken_ms, std::optional<std::string> article,
                         std::optional<std::pair<std::string, std::string>> result = std::nullopt) {
    return DraftChange{"alice", taken_ms, std::move(article), std::move(result)};
  };
  const struct {
    const char* what;
    DraftChange change;
    std::optional<std::string> article_after;
  } steps[] = {
      {"a first text", change(200, "newer"), "newer"},
      {"an older text arriving late", change(100, "older"), "newer"},
      {"an older forgetting arriving late", change(150, ""), "newer"},
      {"an older result arriving late", change(199, std::nullopt, std::make_pair("b", "a")), "newer"},
      {"a newer text", change(300, "newest"), "newest"},
      {"a newer forgetting", change(400, ""), std::nullopt},
      {"an older text after the forgetting (there is nothing to compare with)", change(350, "again"), "again"},
  };
  for (const auto& step : steps) {
    // Every step reports Written, even the late ones that change nothing.
    ASSERT_EQ(store.write(step.change, error), DraftWrite::Written) << step.what;
    EXPECT_EQ(article_of(path(), "alice"), step.article_after) << step.what;
  }
  const std::optional<Draft> draft = store.load("alice");
  ASSERT_TRUE(draft.has_value());
  // The result at 199 is older than the text at 200, so no before text is kept.
  EXPECT_TRUE(draft->before.empty()) << "the late result was older than the text it met";
}

TEST_F(DraftStoreTest, SavesWaitOutALockHeldByAnotherConnectionAndTheNewestIsWritten) {
  ASSERT_TRUE(DraftStore(path()).save_article("alice", "before the lock"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  // The exclusive transaction keeps the saver from writing until COMMIT.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  Events events;
  DraftSaver saver(path(), events.listener(), kQuickRetries);
  // Eight saves pile up behind the lock; only the newest has to reach the file.
  for (int i = 0; i < 8; ++i) saver.save_article("alice", "typed " + std::to_string(i));
  // 400 ms is expected to run out, since the lock is still held.
  EXPECT_FALSE(saver.wait_until_saved(400)) << "written through another connection's lock";
  // What the window would load meanwhile is the newest text, pending or not.
  ASSERT_TRUE(saver.load("alice").has_value());
  // load returns the newest pending text, not what is on disk.
  EXPECT_EQ(saver.load("alice")->article, "typed 7");

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  ASSERT_TRUE(saver.wait_until_saved(20000));
  EXPECT_EQ(article_of(path(), "alice"), "typed 7");
  EXPECT_EQ(events.count(DraftEvent::Kind::Failed), 0) << "a busy file is waited for, not a failure";
  EXPECT_GE(events.count(DraftEvent::Kind::Saved), 1);
}

TEST_F(DraftStoreTest, TwoProcessesSavingInALoopLoseNothingOfEither) {
  constexpr int kSaves = 200;
  ASSERT_TRUE(DraftStore(path()).save_article("alice", "start"));
  // DRAFT_SAVE_LOOP is the path of the helper process, which saves as bob as many times as this
  // process saves as alice.
  testshell::ChildProcess child(DRAFT_SAVE_LOOP, {path(), "bob", std::to_string(kSaves)});

  Events events;
  int lost = 0;
  {
    DraftSaver saver(path(), events.listener(), kQuickRetries);
    for (int i = 0; i < kSaves; ++i) {
      saver.save_article("alice", "alice-" + std::to_string(i));
      if (!saver.wait_until_saved(60000)) ++lost;
    }
  }
  // Collects the helper's whole report before waiting for it to end.
  const std::string report = child.read_rest();
  const std::optional<testshell::Ending> ending = child.wait_for_end(std::chrono::seconds(120));
  ASSERT_TRUE(ending && ending->exited && ending->code == 0) << report;

  EXPECT_EQ(lost, 0);
  EXPECT_EQ(events.count(DraftEvent::Kind::Failed), 0);
  const std::string last_bob = "bob-" + std::to_string(kSaves - 1);
  // The report's exact form shows bob's last save written, none lost and none failed.
  EXPECT_EQ(report, "SAVED " + last_bob + "\nLOST 0\nFAILED 0\n");
  EXPECT_EQ(article_of(path(), "alice"), "alice-" + std::to_string(kSaves - 1));
  EXPECT_EQ(article_of(path(), "bob"), last_bob);
}

TEST_F(DraftStoreTest, ASaveThatCannotBeWrittenSaysWhyUntilOneIs) {
  const struct {
    const char* what;
    bool needs_modes;  // permissions do not bind root
    std::string folder;
    void (*block)(const std::string& folder);
    void (*unblock)(const std::string& folder);
  } cases[] = {
      {"a read-only folder", true, folder_.file("read-only"),
       [](const std::string& folder) {
         std::filesystem::create_directories(folder);
         ::chmod(folder.c_str(), 0500);
       },
       [](const std::string& folder) { ::chmod(folder.c_str(), 0700); }},
      {"a file where the folder should be", false, folder_.file("not-a-folder"),
       [](const std::string& folder) { write_file(folder, "in the way"); },
       [](const std::string& folder) { std::filesystem::remove(folder); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Root is not held back by chmod, so the read-only case is skipped when running as root.
    if (c.needs_modes && ::geteuid() == 0) continue;
    c.block(c.folder);
    const std::string file = c.folder + "/drafts.sqlite";
    Events events;
    DraftSaver saver(file, events.listener(), kQuickRetries);
    saver.save_article("alice", "kept while it fails");
    // The first failure is reported while the folder is blocked; nothing counts as saved.
    const std::optional<DraftEvent> failed = events.first(DraftEvent::Kind::Failed);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(text::gbk_to_utf8(failed->message), "草稿无法保存：文件夹不可写");
    EXPECT_EQ(events.count(DraftEvent::Kind::Saved), 0);
    // A newer save made while failing replaces the pending text.
    saver.save_article("alice", "the newer text");

    c.unblock(c.folder);
    // After the unblock, the saver writes without any further call to save_article.
    ASSERT_TRUE(saver.wait_until_saved(20000)) << "retried without another keystroke";
    EXPECT_EQ(article_of(file, "alice"), "the newer text");
  }
}

TEST(DraftFailureMessage, SaysTheReasonForEachKindOfFailure) {
  const struct {
    int error;
    const char* message;
  } cases[] = {
      {SQLITE_FULL, "草稿无法保存：磁盘空间不足"},
      {SQLITE_READONLY, "草稿无法保存：文件夹不可写"},
      {SQLITE_CANTOPEN, "草稿无法保存：文件夹不可写"},
      {SQLITE_IOERR_WRITE, "草稿无法保存：读写文件出错"},
      {SQLITE_NOMEM, "草稿无法保存：内存不足"},
      {SQLITE_MISMATCH, "草稿无法保存：文件无法使用"},
  };
  // Messages come back in GBK and are turned into UTF-8 for comparison. READONLY and CANTOPEN
  // share one message.
  for (const auto& c : cases) EXPECT_EQ(text::gbk_to_utf8(workspace::draft_failure_message(c.error)), c.message);
}

TEST_F(DraftStoreTest, StoreFilesAndTheirFolderArePrivateToTheUser) {
  const struct {
    const char* what;
    bool (*use)(const std::string& file);
  } stores[] = {
      {"drafts", [](const std::string& file) { return DraftStore(file).save_article("alice", "text"); }},
      {"history",
       [](const std::string& file) {
         workspace::HistoryEntry entry;
         entry.account = "alice";
         entry.before = "b";
         entry.after = "a";
         workspace::HistoryStore store(file);
         return store.add(entry);
       }},
  };
  for (const auto& s : stores) {
    SCOPED_TRACE(s.what);
    testsupport::TempFolder base("private-files");
    // The folder does not exist yet; the store creates it as it first writes.
    const std::string folder = base.file("rewrite-client");
    const std::string file = folder + "/store.sqlite";

    // Made private.
    ASSERT_TRUE(s.use(file));
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(file), 0600u);
    {
      // While a connection is open its journals are there: private as well.
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      // The -wal and -shm files appear only because the store left the file in WAL mode, which
      // SQLite keeps in the file itself.
      ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; CREATE TABLE t (x); COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
      for (const char* suffix : {"-wal", "-shm"}) {
        ASSERT_TRUE(std::filesystem::exists(file + suffix)) << suffix;
        EXPECT_EQ(mode_of(file + suffix), 0600u) << suffix;
      }
      sqlite3_close(db);
    }

    // Wider ones narrowed.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    ASSERT_TRUE(s.use(file));
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(file), 0600u);
  }
}

}  // namespace
