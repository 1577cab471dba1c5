// The profile-file rules of the settings file, on real files in a temporary folder.
#include "account/profile_file.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

using account::profile::read_string;
using account::profile::write_string;

// Binary mode keeps the bytes exactly as given, with no line-ending translation; the temporary
// stream closes the file at the end of the statement.
void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the file as raw bytes, so the tests can compare line endings exactly.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProfileFileRead, MissingFileSectionOrKeyReadsEmpty) {
  testsupport::TempFolder dir;
  EXPECT_EQ(read_string(dir.file("none.ini"), "User", "username"), "");
  // username exists only under [Other], so reading it from [User] must give empty.
  put(dir.file("a.ini"), "[Other]\nusername=x\n[User]\npass=y\n");
  EXPECT_EQ(read_string(dir.file("a.ini"), "Missing", "username"), "");
  EXPECT_EQ(read_string(dir.file("a.ini"), "User", "username"), "");
  EXPECT_EQ(read_string(dir.file("a.ini"), "User", "pass"), "y");
}

TEST(ProfileFileRead, NamesIgnoreAsciiCaseAndValuesAreTrimmedAndUnquoted) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("c.ini");
  // Blanks around brackets, names and values are dropped, and names match in any ASCII case.
  // Quotes are removed only when the same quote opens and closes the value.
  put(path,
      "  [ uSeR ]\r\n"
      " UserName =   \"quoted value\"  \r\n"
      "PASS='single'\r\n"
      "mixed=\"not a pair'\r\n"
      "inner=a \"b\" c\r\n"
      "empty=\r\n");
  EXPECT_EQ(read_string(path, "User", "username"), "quoted value");
  EXPECT_EQ(read_string(path, "USER", "pass"), "single");
  EXPECT_EQ(read_string(path, "user", "mixed"), "\"not a pair'");
  EXPECT_EQ(read_string(path, "User", "inner"), "a \"b\" c");
  EXPECT_EQ(read_string(path, "User", "empty"), "");
}

TEST(ProfileFileRead, LongValuesComeBackCutToTheBuffer) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("long.ini");
  put(path, "[User]\nusername=" + std::string(20000, 'x') + "\n");
  // 20000 bytes is more than the read buffer holds, and exactly kReadBufferSize - 1 bytes come
  // back.
  EXPECT_EQ(read_string(path, "User", "username"), std::string(account::profile::kReadBufferSize - 1, 'x'));
}

TEST(ProfileFileRead, CorruptFileReadsAsEmptyWithoutFailing) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("corrupt.ini");
  std::string garbage;
  // 131 is odd, so 256 consecutive values of i give each byte value once; i = 0 gives 7 and i = 1
  // gives 138.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  // After the garbage come an unclosed header, a key line without '=', and a line with an empty
  // name; none of them may yield a value.
  put(path, garbage + "\n[User\nusername\n=novalue\n");
  EXPECT_EQ(read_string(path, "User", "username"), "");
  // A zero byte ends the value as text.
  put(path, std::string("[User]\nusername=ab\0cd\n", 22));
  EXPECT_EQ(read_string(path, "User", "username"), "ab");
}

TEST(ProfileFileWrite, CreatesFileAndSectionThenReplacesKeyInPlaceKeepingEveryOtherLine) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("w.ini");
  // A first write to a missing file creates the header and key with LF endings.
  ASSERT_TRUE(write_string(path, "User", "username", "alice"));
  EXPECT_EQ(contents(path), "[User]\nusername=alice\n");

  // The file has CR LF endings, a comment, other sections and no break after its last line.
  put(path,
      "; a comment the user wrote\r\n"
      "[Window]\r\n"
      "left=10\r\n"
      "\r\n"
      "[user]\r\n"
      "USERNAME=old\r\n"
      "other=keep me\r\n"
      "\r\n"
      "[Tail]\r\n"
      "x=1");
  ASSERT_TRUE(write_string(path, "User", "username", "bob"));
  ASSERT_TRUE(write_string(path, "User", "pass", ""));
  ASSERT_TRUE(write_string(path, "Tail", "y", "2"));
  // The key is found under [user] despite the case and is rewritten with the name as given. pass
  // is added after the section's last key, before the blank line, and x=1 gets a CR LF before y=2
  // is added.
  EXPECT_EQ(contents(path),
            "; a comment the user wrote\r\n"
            "[Window]\r\n"
            "left=10\r\n"
            "\r\n"
            "[user]\r\n"
            "username=bob\r\n"
            "other=keep me\r\n"
            "pass=\r\n"
            "\r\n"
            "[Tail]\r\n"
            "x=1\r\n"
            "y=2\r\n");
  EXPECT_EQ(read_string(path, "User", "username"), "bob");
  EXPECT_EQ(read_string(path, "User", "other"), "keep me");
}

// A lone CR ends a line too: lines written after one stand apart, the whole file gets one
// line break style, and a second write finds the key the first one wrote.
TEST(ProfileFileWrite, FileEndingInALoneCarriageReturnStaysReadable) {
  // Each case gives the bytes on disk before the write and the exact bytes expected after writing
  // username=abc.
  struct Case {
    const char* what;
    std::string old_bytes, written;
  };
  // In the last case the first line ends in LF, so the whole rewritten file uses LF.
  const std::vector<Case> cases = {
      {"one line ending in CR", "#note\r", "#note\r\n[User]\r\nusername=abc\r\n"},
      {"the section header ending in CR", "[User]\r", "[User]\r\nusername=abc\r\n"},
      {"blanks before the lone CR", "#\xF9\x07\xF5\t\r", "#\xF9\x07\xF5\t\r\n[User]\r\nusername=abc\r\n"},
      {"CR LF lines, then a last line ending in CR", "[A]\r\nx=1\r\n[User]\r", "[A]\r\nx=1\r\n[User]\r\nusername=abc\r\n"},
      {"the key's own line ending in CR", "[User]\nusername=old\r", "[User]\nusername=abc\n"},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case keeps the cases from seeing each other's files.
    testsupport::TempFolder dir;
    const std::string path = dir.file("cr.ini");
    put(path, c.old_bytes);
    ASSERT_TRUE(write_string(path, "User", "username", "abc")) << c.what;
    EXPECT_EQ(contents(path), c.written) << c.what;
    EXPECT_EQ(read_string(path, "User", "username"), "abc") << c.what;
    // Writing the same value again must change nothing, which shows the key from the first write
    // is found.
    ASSERT_TRUE(write_string(path, "User", "username", "abc")) << c.what;
    EXPECT_EQ(contents(path), c.written) << c.what << ": a second write changes nothing";
    // Adding a second key must not hide the first.
    ASSERT_TRUE(write_string(path, "User", "pass", "p")) << c.what;
    EXPECT_EQ(read_string(path, "User", "pass"), "p") << c.what;
    EXPECT_EQ(read_string(path, "User", "username"), "abc") << c.what;
  }
}

TEST(ProfileFileWrite, RefusesValuesThatWouldBreakTheFileAndLeavesItUntouched) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("r.ini");
  ASSERT_TRUE(write_string(path, "User", "username", "good"));
  // A line break or a zero byte in a value is refused, and the file stays as it was, byte for
  // byte.
  EXPECT_FALSE(write_string(path, "User", "username", "two\nlines"));
  EXPECT_FALSE(write_string(path, "User", "username", std::string("zero\0byte", 9)));
  EXPECT_EQ(contents(path), "[User]\nusername=good\n");
}

#if !defined(_WIN32)  // POSIX permission bits, modes and inodes
TEST(ProfileFileWrite, UnwritablePlaceFailsAndKeepsTheOldFileWithNoLeftovers) {
  testsupport::TempFolder dir;
  // A folder that cannot hold files: its "folder" is a regular file (binds root too).
  put(dir.file("plain-file"), "x");
  // No user can create a file under a regular file, so this failure holds even when run as root.
  EXPECT_FALSE(write_string(dir.file("plain-file") + "/Config.ini", "User", "username", "v"));

  const std::string path = dir.file("ro.ini");
  ASSERT_TRUE(write_string(path, "User", "username", "kept"));
  if (::geteuid() != 0) {  // permissions do not bind the superuser
    ::chmod(dir.path().c_str(), 0500);
    // With the folder at 0500 no new file can be created in it, so the write fails and ro.ini
    // keeps its old value.
    EXPECT_FALSE(write_string(path, "User", "username", "lost"));
    ::chmod(dir.path().c_str(), 0700);
  }
  EXPECT_EQ(read_string(path, "User", "username"), "kept");
  // Two entries, plain-file and ro.ini: the failed writes left no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(ProfileFileWrite, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("atomic.ini");
  ASSERT_TRUE(write_string(path, "User", "username", "first"));
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(write_string(path, "User", "username", "second"));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // A new file took the old one's place (a rename), rather than the old one being rewritten.
  EXPECT_NE(before.st_ino, after.st_ino);
  // The replacing file can be read and written only by its owner.
  EXPECT_EQ(after.st_mode & 0777, 0600u);
  // Only atomic.ini is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

#endif

}  // namespace

namespace {

#if !defined(_WIN32)  // FIFOs and /dev/zero
TEST(ProfileFileRead, SomethingThatIsNotAPlainFileReadsAsUnreadableAndIsNeverRewritten) {
  testsupport::TempFolder dir;
  const std::string folder = dir.file("folder.ini");
  std::filesystem::create_directory(folder);
  const std::string pipe = dir.file("pipe.ini");
  // mkfifo returning 0 means the pipe exists; the test depends on the read returning without
  // waiting for a writer.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string device_link = dir.file("zero.ini");
  std::filesystem::create_symlink("/dev/zero", device_link);
  const std::string huge = dir.file("huge.ini");
  {
    std::ofstream out(huge, std::ios::binary);
    // The 18 header bytes plus kMaxFileBytes of filler put the file just over the limit, as the
    // size check below confirms.
    out << "[User]\nusername=x\n" << std::string(account::profile::kMaxFileBytes, '#');
  }
  for (const std::string& path : {folder, pipe, device_link, huge}) {
    SCOPED_TRACE(path);
    // Returns at once (no wait on the pipe, no endless read of the device), and reads nothing.
    EXPECT_EQ(read_string(path, "User", "username"), "");
    EXPECT_FALSE(write_string(path, "User", "username", "y"));
  }
  // Failed writes leave each target as it was: the folder and the pipe keep their kind, and the
  // large file keeps its exact size.
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_EQ(std::filesystem::file_size(huge), 18 + account::profile::kMaxFileBytes);
}

#endif

TEST(ProfileFileLines, EndInCrLfLfOrCrAndAreWrittenWithOneBreak) {
  testsupport::TempFolder dir;
  const struct {
    const char* what;
    std::string given;
    std::string after_two_writes;
  } cases[] = {
      {"CR LF", "[User]\r\nusername=a\r\nother=1\r\n", "[User]\r\nusername=c\r\nother=1\r\npass=d\r\n"},
      {"LF", "[User]\nusername=a\nother=1\n", "[User]\nusername=c\nother=1\npass=d\n"},
      {"lone CR", "[User]\rusername=a\rother=1\r", "[User]\r\nusername=c\r\nother=1\r\npass=d\r\n"},
      {"mixed", "[User]\r\nusername=a\nother=1\r", "[User]\r\nusername=c\r\nother=1\r\npass=d\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same path is truncated and reused for each case.
    const std::string path = dir.file("lines.ini");
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.given;
    }
    // Reading works whatever line-break style the file uses.
    EXPECT_EQ(read_string(path, "User", "username"), "a");
    EXPECT_EQ(read_string(path, "User", "other"), "1");
    // CR LF and LF files keep their style after the writes, while a lone-CR file or a mixed file
    // is written entirely with CR LF.
    ASSERT_TRUE(write_string(path, "User", "username", "c"));
    ASSERT_TRUE(write_string(path, "User", "pass", "d"));
    EXPECT_EQ(contents(path), c.after_two_writes);  // one section, one line break style
    EXPECT_EQ(read_string(path, "User", "username"), "c");
    EXPECT_EQ(read_string(path, "User", "pass"), "d");
  }
}

}  // namespace
