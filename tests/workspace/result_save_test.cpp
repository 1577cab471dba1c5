// The save button's name rule and messages: ".txt" added to a name without an extension,
// and one message per reason a save did not happen.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "shell/code_pages.h"
#include "workspace/result_save.h"

namespace {

namespace fs = std::filesystem;
using shell::SaveOutcome;

TEST(ResultSave, ANameWithoutAnExtensionBecomesATextFile) {
  // UTF-8 literals: the same names on every platform, whatever its code page.
  const struct {
    const char8_t* chosen;
    const char8_t* saved;
  } cases[] = {
      {u8"/home/w/结果", u8"/home/w/结果.txt"},
      {u8"/home/w/结果.txt", u8"/home/w/结果.txt"},
      {u8"/home/w/notes.md", u8"/home/w/notes.md"},
      {u8"/home/w/v1.2/结果", u8"/home/w/v1.2/结果.txt"},  // a dot in the folder is no extension
      {u8"/home/w/.hidden", u8"/home/w/.hidden.txt"},     // nor is the dot of a hidden name
      {u8"结果", u8"结果.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(workspace::result_file_path(fs::path(c.chosen)), fs::path(c.saved)) << fs::path(c.chosen).string();
  }
}

TEST(ResultSave, EachReasonHasItsOwnMessageAndASavedFileNone) {
  EXPECT_EQ(workspace::save_failure_message(SaveOutcome::Saved), "");
  EXPECT_EQ(workspace::save_failure_message(SaveOutcome::NotPermitted), text::gbk("无法写入该文件：权限不足"));
  std::set<std::string> messages;
  for (const SaveOutcome outcome :
       {SaveOutcome::NotPermitted, SaveOutcome::NameTooLong, SaveOutcome::NoSuchFolder, SaveOutcome::Failed}) {
    const std::string message = workspace::save_failure_message(outcome);
    EXPECT_FALSE(message.empty());
    messages.insert(message);
  }
  EXPECT_EQ(messages.size(), 4u);
  EXPECT_NE(text::gbk_to_utf8(workspace::save_failure_message(SaveOutcome::NameTooLong)).find("文件名太长"),
            std::string::npos);
}

}  // namespace
