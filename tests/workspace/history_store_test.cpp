// The rewrite history against a real SQLite file in a temporary folder: what goes in comes
// back, newest first and per account; search, removal, the cap on entries, and what happens
// to a damaged file or one a later program wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "shell/code_pages.h"
#include "support/temp_folder.h"
#include "workspace/history_schema.h"
#include "workspace/history_store.h"
#include "workspace/history_texts.h"

namespace {

using text::gbk;
using workspace::HistoryEntry;
using workspace::HistoryOpen;
using workspace::HistoryStore;

// Builds an entry whose mode and rate come from its time, so entries of different times differ in
// every field. For time 3000 that gives mode 3000 % 3 = 0 and rate 3000 % 101 = 71. The character
// counts are taken from the texts themselves, so they agree with the byte lengths the store
// records.
HistoryEntry entry(const std::string& account, long long time_ms, const std::string& before, const std::string& after) {
  HistoryEntry e;
  e.time_ms = time_ms;
  e.account = account;
  // Taking the time modulo 3 keeps the mode within 0 to 2; the damaged-entry test treats mode 9 as
  // a value no client writes.
  e.mode = static_cast<int>(time_ms % 3);
  e.before = before;
  e.after = after;
  e.before_count = text::char_count(before);
  e.after_count = text::char_count(after);
  // Taking the time modulo 101 keeps the rate within 0 to 100; the damaged-entry test treats 250
  // as out of range.
  e.rate_percent = static_cast<int>(time_ms % 101);
  return e;
}

// Reduces a listing to its times, so the order and the membership of a result can be checked with
// one comparison.
std::vector<long long> times_of(const std::vector<HistoryEntry>& entries) {
  std::vector<long long> out;
  for (const auto& e : entries) out.push_back(e.time_ms);
  return out;
}

// Compares every field except id, because the store assigns the id and the entry built by the
// caller has none.
void expect_same(const HistoryEntry& got, const HistoryEntry& want) {
  EXPECT_EQ(got.time_ms, want.time_ms);
  EXPECT_EQ(got.account, want.account);
  EXPECT_EQ(got.mode, want.mode);
  EXPECT_EQ(got.before, want.before);
  EXPECT_EQ(got.after, want.after);
  EXPECT_EQ(got.before_count, want.before_count);
  EXPECT_EQ(got.after_count, want.after_count);
  EXPECT_EQ(got.rate_percent, want.rate_percent);
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, which the
// damaged-file test relies on when it compares copies.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens for reading and writing so the bytes are written over the existing content without
// truncating the rest of the file. Only when no file exists yet does it fall back to a plain
// output stream, which creates the file.
void write_file(const std::string& path, const std::string& bytes, std::streamoff at = 0) {
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) out.open(path, std::ios::binary | std::ios::out);
  out.seekp(at);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The page size a database file's header gives (0 when the file is too short to have one).
std::streamoff page_size_of(const std::string& path) {
  // Reads the whole file, although only the first 18 bytes of the header are used.
  const std::string header = read_file(path);
  if (header.size() < 18) return 0;
  // The SQLite header stores the page size as a big-endian 16-bit value at offsets 16 and 17.
  const auto size = static_cast<unsigned char>(header[16]) << 8 | static_cast<unsigned char>(header[17]);
  // In the SQLite format the value 1 stands for a page size of 65536, which does not fit in 16
  // bits.
  return size == 1 ? 65536 : size;
}

int user_version(const std::string& path) {
  sqlite3* db = nullptr;
  int version = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      version = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  // Closed even when the open failed, since sqlite3_open_v2 can hand back a connection that still
  // has to be released.
  sqlite3_close(db);
  return version;
}

// Gives each test its own temporary folder. path() points into a data subfolder, which the version
// tests create themselves before opening the file with SQLite directly.
class HistoryStoreTest : public ::testing::Test {
 protected:
  // Stops the test before any store touches a path when the temporary folder could not be made.
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }
  std::string path() const { return folder_.file("data/history.sqlite"); }

  testsupport::TempFolder folder_{"history-store"};
};

// Has a zero byte in the middle. Built with sizeof - 1, the text keeps every byte past the zero,
// so the round trip shows that texts are stored as byte strings and not cut off at the first zero.
constexpr char kZeroAndUnmapped[] = "zero\0byte and \x81\x30 unmapped";

TEST_F(HistoryStoreTest, EntriesComeBackWholeNewestFirstAndPageByPage) {
  HistoryStore store(path());
  // A fresh file opens without anything being moved aside, so moved_aside_to stays empty.
  const HistoryOpen opened = store.open();
  ASSERT_TRUE(opened.ok);
  EXPECT_TRUE(opened.moved_aside_to.empty());
  // The times are added out of order (1000, 3000, 2000) and include an empty before text and an
  // empty after text, so the listing order must come from the time, not from the insertion order.
  const std::vector<HistoryEntry> added = {
      entry("alice", 1000, gbk("今天天气很好。"), gbk("今日天气不错。")),
      entry("alice", 3000, std::string(kZeroAndUnmapped, sizeof kZeroAndUnmapped - 1), ""),
      entry("alice", 2000, "", gbk("只有改写后的文字")),
  };
  for (const auto& e : added) ASSERT_TRUE(store.add(e));

  // The arguments are account, search text (empty for everything) and limit; the optional fourth
  // is the offset, as the paging calls below show.
  const auto listed = store.list("alice", "", 10);
  ASSERT_EQ(times_of(listed), (std::vector<long long>{3000, 2000, 1000}));
  expect_same(listed[0], added[1]);
  expect_same(listed[1], added[2]);
  expect_same(listed[2], added[0]);
  // Every entry gets its own positive id; the smallest one is checked for being above zero.
  std::set<long long> ids;
  for (const auto& e : listed) ids.insert(e.id);
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_GT(*ids.begin(), 0);

  EXPECT_EQ(times_of(store.list("alice", "", 2)), (std::vector<long long>{3000, 2000}));
  // With a limit of 2 and an offset of 2, the listing skips the two newest entries and leaves the
  // entry of time 1000.
  EXPECT_EQ(times_of(store.list("alice", "", 2, 2)), (std::vector<long long>{1000}));
  // An offset equal to the number of entries, and a limit of zero, both give an empty listing
  // rather than an error.
  EXPECT_TRUE(store.list("alice", "", 2, 3).empty());
  EXPECT_TRUE(store.list("alice", "", 0).empty());

  // Another store object on the same file (the next run of the program) sees the same.
  HistoryStore again(path());
  // The second store never calls open() before listing, so list and add open the file on demand.
  EXPECT_EQ(times_of(again.list("alice", "", 10)), (std::vector<long long>{3000, 2000, 1000}));
}

TEST_F(HistoryStoreTest, SearchFindsTextInBeforeOrAfterTakingEveryCharacterLiterally) {
  HistoryStore store(path());
  const struct {
    long long time;
    std::string before, after;
  } texts[] = {
      {1, gbk("我们去公园散步"), gbk("大家到公园走走")},
      {2, gbk("今天学习英语"), "Hello World, hello again"},
      {3, "50% off_sale", gbk("五折促销")},
      {4, "a_b and 100 percent", "back\\slash"},
      {5, gbk("你好"), gbk("再见")},
      {6, gbk("结尾是公"), gbk("园开头")},
  };
  // Entries 1 to 6 belong to alice. Entry 6 ends its before text with the first character of a
  // word whose second character starts its after text.
  for (const auto& t : texts) ASSERT_TRUE(store.add(entry("alice", t.time, t.before, t.after)));
  // Bob's entry repeats alice's words, so any search that returned time 7 would show the account
  // filter being ignored.
  ASSERT_TRUE(store.add(entry("bob", 7, gbk("公园"), "50% off_sale")));

  const struct {
    const char* what;
    std::string search;
    std::vector<long long> times;
  } cases[] = {
      {"Chinese in both texts", gbk("公园"), {1}},
      {"Chinese in the after text only", gbk("走走"), {1}},
      {"English", "Hello", {2}},
      {"Latin letters in their own case", "hello", {2}},
      {"Latin letters, no match in another case", "HELLO", {}},
      {"percent sign literally", "%", {3}},
      {"underscore literally", "_", {4, 3}},
      {"percent and underscore together", "% off_", {3}},
      {"escape character literally", "\\", {4}},
      {"no wildcard: percent alone matches nothing else", "0%", {3}},
      {"a byte pair straddling two characters", std::string("\xE3\xBA"), {}},
      {"never across the end of before and the start of after", gbk("公园开头"), {}},
      {"absent text", gbk("不存在的词"), {}},
  };
  // Results come newest first, which is why the underscore search expects {4, 3}. The "0%" case
  // would also match "100 percent" if % were a wildcard. The byte-pair case, whose bytes by its
  // label occur across two characters, expects nothing, so matching goes by whole characters. The
  // entry-6 case shows that before and after are searched each on its own.
  for (const auto& c : cases) EXPECT_EQ(times_of(store.list("alice", c.search, 10)), c.times) << c.what;

  // A search pages like the full list.
  EXPECT_EQ(times_of(store.list("alice", "_", 1, 1)), (std::vector<long long>{3}));
}

TEST_F(HistoryStoreTest, GetRestoresAnEntryAndRemoveForgetsIt) {
  HistoryStore store(path());
  const HistoryEntry first = entry("alice", 10, gbk("原文一"), gbk("改写一"));
  const HistoryEntry second = entry("alice", 20, gbk("原文二"), gbk("改写二"));
  ASSERT_TRUE(store.add(first));
  ASSERT_TRUE(store.add(second));
  const auto listed = store.list("alice", "", 10);
  ASSERT_EQ(listed.size(), 2u);

  // listed is newest first, so listed[1] is the entry of time 10, the one added first.
  const auto restored = store.get(listed[1].id);
  ASSERT_TRUE(restored.has_value());
  EXPECT_EQ(restored->id, listed[1].id);
  expect_same(*restored, first);
  // The sum of both ids plus 1000 is larger than either id, so it names no entry and get gives an
  // empty optional.
  EXPECT_FALSE(store.get(listed[0].id + listed[1].id + 1000).has_value());

  EXPECT_TRUE(store.remove(listed[0].id));
  EXPECT_FALSE(store.get(listed[0].id).has_value());
  EXPECT_EQ(times_of(store.list("alice", "", 10)), (std::vector<long long>{10}));
  // Removing an id that is already gone still reports success.
  EXPECT_TRUE(store.remove(listed[0].id)) << "removing what is gone still leaves it gone";
}

TEST_F(HistoryStoreTest, AccountsSeeAndRemoveOnlyTheirOwnEntries) {
  HistoryStore store(path());
  ASSERT_TRUE(store.add(entry("alice", 1, gbk("爱丽丝的公园"), "a")));
  ASSERT_TRUE(store.add(entry("bob", 2, gbk("鲍勃的公园"), "b")));
  // An account made of non-ASCII bytes works as a key just like a Latin one.
  ASSERT_TRUE(store.add(entry(gbk("张三"), 3, gbk("张三的公园"), "c")));
  ASSERT_TRUE(store.add(entry("alice", 4, "x", "y")));

  EXPECT_EQ(times_of(store.list("alice", "", 10)), (std::vector<long long>{4, 1}));
  EXPECT_EQ(times_of(store.list("bob", gbk("公园"), 10)), (std::vector<long long>{2}));
  EXPECT_EQ(times_of(store.list(gbk("张三"), gbk("公园"), 10)), (std::vector<long long>{3}));
  // Accounts compare byte for byte, so "Alice" shares nothing with "alice".
  EXPECT_TRUE(store.list("Alice", "", 10).empty()) << "accounts differ by case";

  // Removing all of alice's entries leaves bob's and the third account's entries untouched.
  EXPECT_TRUE(store.remove_all("alice"));
  EXPECT_TRUE(store.list("alice", "", 10).empty());
  EXPECT_EQ(times_of(store.list("bob", "", 10)), (std::vector<long long>{2}));
  EXPECT_EQ(times_of(store.list(gbk("张三"), "", 10)), (std::vector<long long>{3}));
}

TEST_F(HistoryStoreTest, TheEntryPastTheCapDropsTheOldestOfTheWholeFile) {
  HistoryStore store(path());
  // Times out of order, and two accounts: the cap counts the file, oldest by time.
  for (int i = 0; i < workspace::kMaxHistoryEntries; ++i) {
    // Because 7919 is prime, i * 7919 modulo the cap takes each value from 0 to cap - 1 once, as
    // long as the cap is not a multiple of 7919. The times are then distinct but not added in
    // order. i = 0 gives time 1,000,000, the oldest, and it goes to alice.
    const long long time = 1'000'000 + (static_cast<long long>(i) * 7919) % workspace::kMaxHistoryEntries;
    ASSERT_TRUE(store.add(entry(i % 2 == 0 ? "alice" : "bob", time, "b" + std::to_string(i), "a")));
  }
  // The limit of 20000 is set above the cap, so each account's listing returns all of its entries.
  const auto count = [&] { return store.list("alice", "", 20000).size() + store.list("bob", "", 20000).size(); };
  ASSERT_EQ(count(), static_cast<std::size_t>(workspace::kMaxHistoryEntries));
  // Offset 4999 with a limit of 1 is alice's last and oldest entry, which assumes she holds half
  // of the entries, 5000 of a cap of 10000.
  ASSERT_EQ(times_of(store.list("alice", "", 1, 4999)), (std::vector<long long>{1'000'000}));

  // Bob's newer entry pushes alice's entry of time 1,000,000 out, because the cap counts the whole
  // file and not each account.
  ASSERT_TRUE(store.add(entry("bob", 2'000'000, "newest", "a")));
  EXPECT_EQ(count(), static_cast<std::size_t>(workspace::kMaxHistoryEntries));
  // Alice now has 4999 entries, so offset 4998 is her oldest. It is 1,000,002 because 1,000,001
  // belongs to bob.
  EXPECT_EQ(times_of(store.list("alice", "", 1, 4998)), (std::vector<long long>{1'000'002}))
      << "the oldest (time 1000000) is gone, the next oldest of alice's remain";
  EXPECT_EQ(times_of(store.list("bob", "", 1)), (std::vector<long long>{2'000'000}));

  // An entry older than everything kept is itself the one dropped.
  ASSERT_TRUE(store.add(entry("alice", 5, "ancient", "a")));
  EXPECT_EQ(count(), static_cast<std::size_t>(workspace::kMaxHistoryEntries));
  EXPECT_TRUE(store.list("alice", "ancient", 10).empty());
}

TEST_F(HistoryStoreTest, DamagedFileIsMovedAsideAndAFreshOneWorks) {
  const struct {
    const char* what;
    bool start_with_database;
    std::string bytes;
    std::streamoff at_page;  // the page whose first bytes are overwritten (0: the file's start)
  } cases[] = {
      {"garbage bytes", false, std::string(5000, '\x5A'), 0},
      {"a database with a damaged page", true, std::string(64, '\xFF'), 2},
      {"a database whose header is overwritten", true, "not a database at all", 0},
  };
  // Each case gets its own folder, so the file and the moved-aside copy of one case never meet
  // another case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder("history-damaged");
    const std::string file = folder.file("history.sqlite");
    if (c.start_with_database) {
      // Fifty entries of 3000 bytes each fill many pages, so page 2 exists for the damaged-page
      // case.
      HistoryStore first(file);
      for (int i = 0; i < 50; ++i) ASSERT_TRUE(first.add(entry("alice", i, std::string(3000, 'x'), "y")));
    }  // closing the last connection folds the write-ahead log into the file
    // For the garbage case no file exists yet. page_size_of then gives 0, the offset is 0 * 0 = 0,
    // and write_file creates the file.
    write_file(file, c.bytes, c.at_page * page_size_of(file));
    // Kept so the moved-aside copy can be checked byte for byte against what the store found.
    const std::string damaged = read_file(file);

    HistoryStore store(file);
    const HistoryOpen opened = store.open();
    ASSERT_TRUE(opened.ok);
    ASSERT_FALSE(opened.moved_aside_to.empty());
    // rfind with a start position of 0 checks that the moved-aside name begins with the file name
    // followed by ".corrupt-".
    EXPECT_EQ(opened.moved_aside_to.rfind(file + ".corrupt-", 0), 0u) << opened.moved_aside_to;
    EXPECT_EQ(read_file(opened.moved_aside_to), damaged) << "the damaged file is kept as it was";
    // A second open on the same store reports the same move instead of moving the fresh file aside
    // again.
    EXPECT_EQ(store.open().moved_aside_to, opened.moved_aside_to) << "open is idempotent";

    // The new file starts empty and then takes entries and searches like any other.
    EXPECT_TRUE(store.list("alice", "", 10).empty());
    ASSERT_TRUE(store.add(entry("alice", 7, gbk("新的开始"), gbk("重新开始"))));
    EXPECT_EQ(times_of(store.list("alice", gbk("开始"), 10)), (std::vector<long long>{7}));
  }
}

TEST_F(HistoryStoreTest, AnEntryWithValuesNoClientWritesIsSkippedAndCountedAndTheRestWorks) {
  // Each case damages the entry of time 3 in a file that passes SQLite's quick check.
  const struct {
    const char* what;
    const char* damage;
  } cases[] = {
      {"a before length of 4e18", "before_bytes = 4000000000000000000"},
      {"an after length of 3 GB", "after_bytes = 3000000000"},
      {"lengths that overflow together", "before_bytes = 9223372036854775807, after_bytes = 9223372036854775807"},
      {"a negative length", "before_bytes = -5"},
      {"a length one short of the texts", "after_bytes = after_bytes - 1"},
      {"texts that are not a packed stream", "texts = x'00112233445566778899'"},
      {"no texts at all", "texts = x''"},
      {"texts stored as a number", "texts = 12345"},
      {"an unknown mode", "mode = 9"},
      {"a rate over 100", "rate_percent = 250"},
      {"more characters than bytes", "before_count = before_bytes + 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder("history-damaged-entry");
    const std::string file = folder.file("history.sqlite");
    {
      HistoryStore store(file);
      // Every entry's before text holds the same word, so the search below should return all four
      // entries that are not damaged.
      for (long long t = 1; t <= 5; ++t) {
        ASSERT_TRUE(store.add(entry("alice", t, gbk("公园里的第") + std::to_string(t) + gbk("篇"), gbk("改写后"))));
      }
    }
    // The row is changed with SQLite directly, bypassing the store, so values the store would
    // never write reach the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string damage = std::string("UPDATE history SET ") + c.damage + " WHERE time_ms = 3";
    ASSERT_EQ(sqlite3_exec(db, damage.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << damage;
    // The damaged row's id is fetched so that get and remove can be tried on it later.
    long long damaged_id = 0;
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT id FROM history WHERE time_ms = 3", -1, &select, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    damaged_id = sqlite3_column_int64(select, 0);
    sqlite3_finalize(select);
    sqlite3_close(db);

    HistoryStore store(file);
    const HistoryOpen opened = store.open();
    ASSERT_TRUE(opened.ok);
    EXPECT_TRUE(opened.moved_aside_to.empty()) << "one damaged entry is no damaged file";
    EXPECT_EQ(times_of(store.list("alice", "", 10)), (std::vector<long long>{5, 4, 2, 1}));
    // damaged_skipped counts the entries passed over by the latest listing only, as the later
    // expectations of 0 show.
    EXPECT_EQ(store.damaged_skipped(), 1);
    EXPECT_EQ(times_of(store.list("alice", gbk("公园"), 10)), (std::vector<long long>{5, 4, 2, 1}));
    EXPECT_EQ(store.damaged_skipped(), 1) << "the search passes over it too";
    EXPECT_EQ(times_of(store.list("alice", "", 2)), (std::vector<long long>{5, 4}));
    // A limit of 2 ends at times 5 and 4, before the listing reaches time 3, so nothing is
    // skipped.
    EXPECT_EQ(store.damaged_skipped(), 0) << "a page that does not reach it";
    EXPECT_FALSE(store.get(damaged_id).has_value());

    // The rest of the history goes on working, the damaged entry included in removal.
    ASSERT_TRUE(store.add(entry("alice", 6, "six", "6")));
    EXPECT_EQ(times_of(store.list("alice", "", 10)), (std::vector<long long>{6, 5, 4, 2, 1}));
    // Removal works on the damaged row. The listing stays the same and skips nothing afterwards,
    // which shows the row is really gone.
    EXPECT_TRUE(store.remove(damaged_id));
    EXPECT_EQ(times_of(store.list("alice", "", 10)), (std::vector<long long>{6, 5, 4, 2, 1}));
    EXPECT_EQ(store.damaged_skipped(), 0);
  }
}

TEST_F(HistoryStoreTest, ALayoutWhoseIdIsNotTheRowNumberIsMovedAside) {
  // Found by fuzzing: every column there, the version current, but "id" a plain column, so
  // that entries could be listed and never found again by their id.
  const std::string file = folder_.file("history.sqlite");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Version 1 with every column, but id is declared INTEGER without PRIMARY KEY. The version-one
  // upgrade test uses INTEGER PRIMARY KEY AUTOINCREMENT instead and is upgraded in place.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE history (id INTEGER, time_ms INTEGER NOT NULL, account BLOB NOT NULL,"
                         " mode INTEGER NOT NULL, before_count INTEGER NOT NULL, after_count INTEGER NOT NULL,"
                         " rate_percent INTEGER NOT NULL, before_bytes INTEGER NOT NULL, after_bytes INTEGER NOT NULL,"
                         " texts BLOB NOT NULL); PRAGMA user_version = 1;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  HistoryStore store(file);
  const HistoryOpen opened = store.open();
  ASSERT_TRUE(opened.ok);
  // The layout is moved aside even though its version number is current, and the fresh file lets
  // get find the listed entry by its id.
  EXPECT_FALSE(opened.moved_aside_to.empty());
  ASSERT_TRUE(store.add(entry("alice", 1, "before", "after")));
  const auto listed = store.list("alice", "", 10);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(store.get(listed[0].id).has_value());
}

TEST_F(HistoryStoreTest, FreshFileIsSetUpAtTheCurrentVersionAndALaterProgramsFileIsLeftAlone) {
  {
    HistoryStore store(path());
    ASSERT_TRUE(store.open().ok);
    // Opening a second time on the same store also succeeds.
    EXPECT_TRUE(store.open().ok);
  }
  // Checked after the store is destroyed, so the version is read from the file as the store left
  // it.
  EXPECT_EQ(user_version(path()), workspace::kHistorySchemaVersion);

  // A version this program does not know: neither read nor moved aside.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
  // The version is raised directly with SQLite to one this program does not know.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  HistoryStore later(path());
  const HistoryOpen opened = later.open();
  // The store refuses the file: it reports no success, moves nothing aside, refuses to add, and
  // leaves the version at 99.
  EXPECT_FALSE(opened.ok);
  EXPECT_TRUE(opened.moved_aside_to.empty());
  EXPECT_FALSE(later.add(entry("alice", 1, "a", "b")));
  EXPECT_EQ(user_version(path()), 99);
}

TEST_F(HistoryStoreTest, VersionZeroFileIsUpgradedInPlace) {
  // A file some earlier run created before setting anything up: SQLite file, version 0.
  std::filesystem::create_directories(std::filesystem::path(path()).parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
  // The unrelated table makes this a real SQLite file with content whose version is still 0.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE unrelated (x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_EQ(user_version(path()), 0);

  HistoryStore store(path());
  const HistoryOpen opened = store.open();
  ASSERT_TRUE(opened.ok);
  EXPECT_TRUE(opened.moved_aside_to.empty());
  // The file is upgraded where it is instead of being moved aside, and it takes entries
  // afterwards.
  EXPECT_EQ(user_version(path()), workspace::kHistorySchemaVersion);
  EXPECT_TRUE(store.add(entry("alice", 1, "a", "b")));
}

// A file as the first layout left it, written row by row as that program wrote them (texts
// packed the same way), one entry damaged: opening brings it to the current version with a
// character summary for every entry that unpacks, searches give what they gave, and the
// damaged entry is still passed over and counted.
TEST_F(HistoryStoreTest, AVersionOneFileIsUpgradedWithASummaryOfEveryEntry) {
  // sqlite3_open does not create folders, so the data subfolder is made first.
  std::filesystem::create_directories(std::filesystem::path(path()).parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL;"
                         "CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, time_ms INTEGER NOT NULL,"
                         " account BLOB NOT NULL, mode INTEGER NOT NULL, before_count INTEGER NOT NULL,"
                         " after_count INTEGER NOT NULL, rate_percent INTEGER NOT NULL, before_bytes INTEGER NOT NULL,"
                         " after_bytes INTEGER NOT NULL, texts BLOB NOT NULL);"
                         "CREATE INDEX history_by_account_time ON history (account, time_ms);"
                         "CREATE INDEX history_by_time ON history (time_ms);"
                         "PRAGMA user_version = 1;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const std::vector<HistoryEntry> old_entries = {
      entry("alice", 1, gbk("我们去公园散步"), gbk("大家到公园走走")),
      entry("alice", 2, gbk("今天学习英语"), "Hello World"),
      entry("alice", 3, gbk("损坏的条目"), gbk("公园")),
      entry("bob", 4, gbk("公园"), gbk("公园")),
  };
  for (const HistoryEntry& e : old_entries) {
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO history (time_ms, account, mode, before_count, after_count, rate_percent,"
                                 " before_bytes, after_bytes, texts) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                                 -1, &insert, nullptr),
              SQLITE_OK);
    // Entry 3's texts are cut short: they no longer unpack.
    std::string packed = workspace::pack_texts(e.before, e.after);
    // Keeping only the first half of entry 3's packed bytes is what makes it fail to unpack.
    if (e.time_ms == 3) packed.resize(packed.size() / 2);
    sqlite3_bind_int64(insert, 1, e.time_ms);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because packed is destroyed at the end of each
    // pass of the loop.
    sqlite3_bind_blob(insert, 2, e.account.data(), static_cast<int>(e.account.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 3, e.mode);
    sqlite3_bind_int64(insert, 4, e.before_count);
    sqlite3_bind_int64(insert, 5, e.after_count);
    sqlite3_bind_int64(insert, 6, e.rate_percent);
    // The lengths are byte counts of the texts, while the counts bound at 4 and 5 are character
    // counts.
    sqlite3_bind_int64(insert, 7, static_cast<sqlite3_int64>(e.before.size()));
    sqlite3_bind_int64(insert, 8, static_cast<sqlite3_int64>(e.after.size()));
    sqlite3_bind_blob(insert, 9, packed.data(), static_cast<int>(packed.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
  }
  sqlite3_close(db);

  HistoryStore store(path());
  const HistoryOpen opened = store.open();
  ASSERT_TRUE(opened.ok);
  EXPECT_TRUE(opened.moved_aside_to.empty());
  // The file is upgraded to the current version rather than moved aside.
  EXPECT_EQ(user_version(path()), workspace::kHistorySchemaVersion);

  const struct {
    const char* what;
    std::string search;
    std::vector<long long> times;
    int damaged;
  } cases[] = {
      {"a word in both texts", gbk("公园"), {1}, 1},
      {"a word in the after text", "Hello", {2}, 1},
      {"a character in no entry", gbk("猫"), {}, 1},
      {"everything", "", {2, 1}, 1},
  };
  // Every alice search counts the damaged entry, even the search for a character no entry has,
  // because an entry without a summary has to be unpacked to be ruled out.
  for (const auto& c : cases) {
    EXPECT_EQ(times_of(store.list("alice", c.search, 10)), c.times) << c.what;
    EXPECT_EQ(store.damaged_skipped(), c.damaged) << c.what;
  }
  // The new entry is written with its own summary and is found together with the upgraded entry 1.
  ASSERT_TRUE(store.add(entry("alice", 5, gbk("新的公园"), "")));
  EXPECT_EQ(times_of(store.list("alice", gbk("公园"), 10)), (std::vector<long long>{5, 1}));

  // Every entry that unpacks has its summary; the damaged one has none.
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT count(*) FROM history JOIN history_filter USING (id)"
                               " WHERE length(history_filter.chars) > 0",
                               -1, &count, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  // Four of the old entries, minus the damaged one, plus the new entry of time 5, gives 4 entries
  // with a summary.
  EXPECT_EQ(sqlite3_column_int(count, 0), 4);
  sqlite3_finalize(count);
  sqlite3_close(db);
}

// Texts changed by another writer (another program, an edit of the entry) take the entry's
// summary with them, so the search unpacks it again instead of trusting an old summary;
// removed entries take theirs along.
TEST_F(HistoryStoreTest, ASummaryNeverOutlivesTheTextsItSums) {
  HistoryStore store(path());
  ASSERT_TRUE(store.add(entry("alice", 1, gbk("今天学习英语"), gbk("英语"))));
  ASSERT_TRUE(store.add(entry("alice", 2, gbk("我们去公园散步"), "")));
  // Before the edit neither entry contains the character, so the search finds nothing.
  ASSERT_TRUE(times_of(store.list("alice", gbk("猫"), 10)).empty());

  const std::string cat = gbk("一只猫");
  const std::string packed = workspace::pack_texts(cat, "");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* update = nullptr;
  // Another writer changes entry 1 directly. Its counts are set to match: three characters before,
  // nothing after.
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE history SET texts = ?1, before_bytes = ?2, after_bytes = 0, before_count = 3, after_count = 0"
                               " WHERE time_ms = 1",
                               -1, &update, nullptr),
            SQLITE_OK);
  sqlite3_bind_blob(update, 1, packed.data(), static_cast<int>(packed.size()), SQLITE_TRANSIENT);
  // before_bytes is the byte length of the new before text.
  sqlite3_bind_int64(update, 2, static_cast<sqlite3_int64>(cat.size()));
  ASSERT_EQ(sqlite3_step(update), SQLITE_DONE);
  sqlite3_finalize(update);
  sqlite3_close(db);

  // The edited entry is found by a character its old summary lacked, so the store did not rule it
  // out on the stale summary.
  EXPECT_EQ(times_of(store.list("alice", gbk("猫"), 10)), (std::vector<long long>{1}));
  EXPECT_EQ(times_of(store.list("alice", gbk("公园"), 10)), (std::vector<long long>{2}));

  // After removing all of alice's entries, the count shows that no summary row is left behind.
  ASSERT_TRUE(store.remove_all("alice"));
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* left = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM history_filter", -1, &left, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(left), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(left, 0), 0);
  sqlite3_finalize(left);
  sqlite3_close(db);
}

TEST_F(HistoryStoreTest, ANewAfterTextIsFoundAndOnlyItsOwnEntryIsSummedAgain) {
  HistoryStore store(path());
  ASSERT_TRUE(store.add(entry("alice", 1, gbk("今天天气很好"), gbk("今日气候不错"))));
  ASSERT_TRUE(store.add(entry("alice", 2, gbk("我们去公园散步"), gbk("我们到公园走走"))));
  // The arguments are account, entry time, new after text and new rate; only the entry of that
  // account and time changes.
  ASSERT_TRUE(store.update_after("alice", 1, gbk("今日天气晴朗"), 40));

  EXPECT_EQ(times_of(store.list("alice", gbk("晴朗"), 10)), (std::vector<long long>{1}));
  // The old after text is no longer found, so the search reads the new texts and not the old
  // summary.
  EXPECT_TRUE(times_of(store.list("alice", gbk("不错"), 10)).empty());
  // The id found by the search leads get to the updated entry, with its new rate of 40.
  const std::optional<workspace::HistoryEntry> updated = store.get(store.list("alice", gbk("晴朗"), 10).front().id);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->after, gbk("今日天气晴朗"));
  EXPECT_EQ(updated->rate_percent, 40);
  // Bob has no entry at time 1, so the update finds nothing and reports failure.
  EXPECT_FALSE(store.update_after("bob", 1, gbk("别人的"), 10));  // another account's time finds nothing

  // Every entry keeps a summary that sums its present texts.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* summed = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM history JOIN history_filter USING (id)", -1, &summed, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(summed), SQLITE_ROW);
  // Two entries joined with their summaries give exactly 2 rows, so updating entry 1 left it with
  // one summary row, not two.
  EXPECT_EQ(sqlite3_column_int(summed, 0), 2);
  sqlite3_finalize(summed);
  sqlite3_close(db);
}

#ifndef _WIN32  // Windows' user data folder comes from the shell, tested with the platform's files
TEST(HistoryStorePath, LivesInTheUserDataFolderUnlessOverridden) {
  // The value is copied, because setenv below may replace the string that getenv pointed to.
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string previous = saved == nullptr ? std::string() : saved;
  ::setenv("XDG_DATA_HOME", "/data/home", 1);
  // Without an override, the path is the program's folder under XDG_DATA_HOME.
  EXPECT_EQ(workspace::history_store_path(), "/data/home/rewrite-client/history.sqlite");
  workspace::override_history_store_path_for_testing("/elsewhere/h.sqlite");
  EXPECT_EQ(workspace::history_store_path(), "/elsewhere/h.sqlite");
  // An empty override clears the earlier one, and the path falls back to the folder under
  // XDG_DATA_HOME.
  workspace::override_history_store_path_for_testing("");
  EXPECT_EQ(workspace::history_store_path(), "/data/home/rewrite-client/history.sqlite");
  // XDG_DATA_HOME is put back as it was, or removed when it was unset, so later tests in the
  // process see the original environment.
  if (saved == nullptr) {
    ::unsetenv("XDG_DATA_HOME");
  } else {
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
  }
}
#endif

}  // namespace
