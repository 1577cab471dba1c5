// Saving a file the user chose, on real files: links followed to the file they lead to, a
// file the user may not write left as it is, long names, the mode of a new file, and no
// temporary file left behind whatever happened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "shell/user_file_save.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using shell::SaveOutcome;

// A missing file reads as empty; the refused saves rely on this to show that a new file was never
// created.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// chmod after writing sets the exact mode whatever the umask is; 0644 is the default where the
// mode does not matter.
void write_file(const fs::path& path, const std::string& bytes, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

// Keeps the permission and special bits and drops the file type; a failed stat gives 0, which
// matches no expected mode.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Only the entries directly inside the folder. Comparing these sets is how the tests show that no
// temporary file was left behind.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// An effective user id of 0 passes permission checks, so refused saves cannot be produced then.
bool running_as_root() { return ::geteuid() == 0; }

// The umask of the test, set for its length and put back after.
class Umask {
 public:
  // umask returns the previous mask, which the destructor puts back even when an assertion ends
  // the test early.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Each test gets its own temporary folder, and in() builds paths inside it.
class UserFileSave : public ::testing::Test {
 protected:
  fs::path in(const std::string& name) const { return folder_.path() / name; }
  testsupport::TempFolder folder_{"user-file-save"};
};

// The new file's mode is 0666 minus the umask bits: 022 gives 0644, 027 gives 0640, 077 gives 0600
// and 002 gives 0664.
TEST_F(UserFileSave, ANewFileGetsTheModeTheUmaskGivesEveryNewFile) {
  const struct {
    mode_t umask;
    mode_t mode;
  } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}};
  for (const auto& c : cases) {
    SCOPED_TRACE("umask " + std::to_string(c.umask));
    // Scoped to one pass of the loop, so each mask is undone before the next case sets its own.
    Umask mask(c.umask);
    const fs::path file = in("new-" + std::to_string(c.umask) + ".txt");
    const shell::SaveResult result = shell::save_user_file(file, "text");
    ASSERT_EQ(result.outcome, SaveOutcome::Saved);
    EXPECT_EQ(result.written, file);
    EXPECT_EQ(read_all(file), "text");
    EXPECT_EQ(mode_of(file), c.mode);
  }
  // One file per case and nothing else.
  EXPECT_EQ(names_in(folder_.path()).size(), std::size(cases)) << "no temporary file left";
}

// The old content is longer than the new, so any leftover tail would show, and the 0640 set
// beforehand must survive the save.
TEST_F(UserFileSave, AnExistingFileIsReplacedWholeAndKeepsItsMode) {
  const fs::path file = in("kept.txt");
  write_file(file, "a much longer old content that must not survive in part", 0640);
  ASSERT_EQ(shell::save_user_file(file, "new").outcome, SaveOutcome::Saved);
  EXPECT_EQ(read_all(file), "new");
  EXPECT_EQ(mode_of(file), 0640u);
  EXPECT_EQ(names_in(folder_.path()), std::set<std::string>{"kept.txt"});
}

// The links live in links/ and their targets in elsewhere/, so the final check can show where the
// temporary files went and that none is left in either folder.
TEST_F(UserFileSave, ALinkIsFollowedAndTheFileItLeadsToIsWritten) {
  fs::create_directories(in("elsewhere"));
  fs::create_directories(in("links"));
  struct Case {
    const char* what;
    // make runs inside the loop, so each case's files and links exist only from just before its
    // own save.
    std::function<fs::path()> make;  // makes the link, returns the file it leads to
    std::string link;
  };
  const Case cases[] = {
      {"an absolute link to an existing file",
       [&] {
         write_file(in("elsewhere/a.txt"), "old", 0600);
         fs::create_symlink(in("elsewhere/a.txt"), in("links/a.txt"));
         return in("elsewhere/a.txt");
       },
       "a.txt"},
      {"a relative link",
       [&] {
         write_file(in("elsewhere/b.txt"), "old", 0600);
         // The relative link text is resolved from the links folder and leads up and across to the
         // target.
         fs::create_symlink("../elsewhere/b.txt", in("links/b.txt"));
         return in("elsewhere/b.txt");
       },
       "b.txt"},
      {"a link to a link",
       [&] {
         write_file(in("elsewhere/c.txt"), "old", 0600);
         fs::create_symlink(in("elsewhere/c.txt"), in("elsewhere/c-link.txt"));
         // Two hops, the second one relative, both of which must be followed down to c.txt.
         fs::create_symlink("../elsewhere/c-link.txt", in("links/c.txt"));
         return in("elsewhere/c.txt");
       },
       "c.txt"},
      {"a link to a file not there yet",
       [&] {
         // The link is dangling: the save must create elsewhere/d.txt and leave the link in place.
         fs::create_symlink(in("elsewhere/d.txt"), in("links/d.txt"));
         return in("elsewhere/d.txt");
       },
       "d.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = c.make();
    const fs::path link = in("links/" + c.link);
    const bool existed = fs::exists(target);
    const shell::SaveResult result = shell::save_user_file(link, "saved through the link");
    ASSERT_EQ(result.outcome, SaveOutcome::Saved);
    // Both paths are made canonical because written may be spelt differently from target; both
    // exist after the save.
    EXPECT_EQ(fs::canonical(result.written), fs::canonical(target));
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(read_all(link), "saved through the link");
    EXPECT_EQ(read_all(target), "saved through the link");
    // Only targets that existed had a 0600 mode to keep; d.txt takes its mode from the umask.
    if (existed) {
      EXPECT_EQ(mode_of(target), 0600u);
    }
  }
  // The temporary files went to the target's folder and none is left in either.
  for (const char* folder : {"elsewhere", "links"}) {
    for (const std::string& name : names_in(in(folder))) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

// Four ways to be refused: a read-only file, a link to one, a writable file in a read-only folder,
// and a new file there. Each must give NotPermitted and leave every byte as it was.
TEST_F(UserFileSave, AFileTheUserMayNotWriteIsLeftAsItIs) {
  if (running_as_root()) GTEST_SKIP() << "root may write every file";
  fs::create_directories(in("locked"));
  write_file(in("read-only.txt"), "keep me", 0444);
  write_file(in("locked/inside.txt"), "keep me too", 0644);
  fs::create_symlink(in("read-only.txt"), in("link-to-read-only.txt"));
  ::chmod(in("locked").c_str(), 0555);  // its file is writable, the folder is not
  const struct {
    const char* what;
    fs::path path;
    fs::path kept;
    std::string content;
  } cases[] = {
      {"a read-only file", in("read-only.txt"), in("read-only.txt"), "keep me"},
      {"a link to a read-only file", in("link-to-read-only.txt"), in("read-only.txt"), "keep me"},
      {"a file in a folder the user may not write", in("locked/inside.txt"), in("locked/inside.txt"), "keep me too"},
      {"a new file in such a folder", in("locked/new.txt"), in("locked/new.txt"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shell::save_user_file(c.path, "overwritten").outcome, SaveOutcome::NotPermitted);
    // For the new file, kept does not exist and reads as empty, so the empty expected content
    // means nothing was created.
    EXPECT_EQ(read_all(c.kept), c.content);
  }
  EXPECT_EQ(mode_of(in("read-only.txt")), 0444u);
  // Not even a temporary file appeared in the locked folder; its write bit is given back
  // afterwards so the temporary folder can be removed.
  EXPECT_EQ(names_in(in("locked")), std::set<std::string>{"inside.txt"});
  ::chmod(in("locked").c_str(), 0755);
}

TEST_F(UserFileSave, LongNamesAreSavedUpToWhatTheFileSystemTakes) {
  // pathconf gives this file system's longest file name in bytes; below 250 the cases here would
  // not be meaningful.
  const long longest = ::pathconf(folder_.path().c_str(), _PC_NAME_MAX);
  ASSERT_GE(longest, 250);
  // 246 bytes plus the four of ".txt" make 250.
  const std::string name_250 = std::string(246, 'n') + ".txt";
  const std::string chinese_250 = [] {
    std::string name;
    while (name.size() + 3 <= 246) name += "长";  // three bytes each in UTF-8
    // 82 characters of three bytes fill 246 exactly, so no padding is added, and ".txt" brings it
    // to 250.
    return name + std::string(246 - name.size(), 'x') + ".txt";
  }();
  // One byte past the limit must give NameTooLong and create nothing.
  const std::string too_long = std::string(static_cast<std::size_t>(longest) + 1, 'n');
  const struct {
    const char* what;
    std::string name;
    SaveOutcome outcome;
  } cases[] = {
      {"250 bytes", name_250, SaveOutcome::Saved},
      {"250 bytes of Chinese", chinese_250, SaveOutcome::Saved},
      {"the longest name", std::string(static_cast<std::size_t>(longest), 'm'), SaveOutcome::Saved},
      {"one byte longer", too_long, SaveOutcome::NameTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every name is at least 250 bytes long, which the pathconf check above guarantees the file
    // system accepts.
    ASSERT_EQ(c.name.size() >= 250, true);
    EXPECT_EQ(shell::save_user_file(in(c.name), "x").outcome, c.outcome);
    if (c.outcome == SaveOutcome::Saved) {
      EXPECT_EQ(read_all(in(c.name)), "x");
    }
  }
  // The three saved files; the name that was too long left nothing behind.
  EXPECT_EQ(names_in(folder_.path()).size(), 3u) << "the saved files and nothing else";
}

// A missing parent, a plain file used as a parent, or an empty path gives NoSuchFolder, while a
// folder at the path or a loop of links gives Failed.
TEST_F(UserFileSave, WhatCannotBeAFileSaysWhy) {
  fs::create_directories(in("a-folder"));
  // loop-a and loop-b point at each other, so following either never reaches a file.
  fs::create_symlink(in("loop-b"), in("loop-a"));
  fs::create_symlink(in("loop-a"), in("loop-b"));
  write_file(in("plain"), "p");
  const struct {
    const char* what;
    fs::path path;
    SaveOutcome outcome;
  } cases[] = {
      {"a folder that is not there", in("missing/x.txt"), SaveOutcome::NoSuchFolder},
      {"a file used as a folder", in("plain/x.txt"), SaveOutcome::NoSuchFolder},
      {"a folder where the file would be", in("a-folder"), SaveOutcome::Failed},
      {"links that lead round in a circle", in("loop-a"), SaveOutcome::Failed},
      {"no name at all", fs::path(), SaveOutcome::NoSuchFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shell::save_user_file(c.path, "x").outcome, c.outcome);
  }
  // No entry was added or removed, and plain keeps its content.
  EXPECT_EQ(names_in(folder_.path()), (std::set<std::string>{"a-folder", "loop-a", "loop-b", "plain"}));
  EXPECT_EQ(read_all(in("plain")), "p");
}

}  // namespace
