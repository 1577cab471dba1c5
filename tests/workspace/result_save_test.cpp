// The save button's name rule and messages: ".txt" added to a name without an extension,
// and one message per reason a save did not happen.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "web/codecs.h"
#include "workspace/result_save.h"

namespace {

namespace fs = std::filesystem;
using shell::SaveOutcome;

TEST(ResultSave, ANameWithoutAnExtensionBecomesATextFile) {
  const struct {
    const char* chosen;
    const char* saved;
  } cases[] = {
      {"/home/w/结果", "/home/w/结果.txt"},
      {"/home/w/结果.txt", "/home/w/结果.txt"},
      {"/home/w/notes.md", "/home/w/notes.md"},
      {"/home/w/v1.2/结果", "/home/w/v1.2/结果.txt"},  // a dot in the folder is no extension
      {"/home/w/.hidden", "/home/w/.hidden.txt"},     // nor is the dot of a hidden name
      {"结果", "结果.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(workspace::result_file_path(fs::path(c.chosen)), fs::path(c.saved)) << c.chosen;
  }
}

TEST(ResultSave, EachReasonHasItsOwnMessageAndASavedFileNone) {
  EXPECT_EQ(workspace::save_failure_message(SaveOutcome::Saved), "");
  EXPECT_EQ(workspace::save_failure_message(SaveOutcome::NotPermitted), web::gbk("无法写入该文件：权限不足"));
  std::set<std::string> messages;
  for (const SaveOutcome outcome :
       {SaveOutcome::NotPermitted, SaveOutcome::NameTooLong, SaveOutcome::NoSuchFolder, SaveOutcome::Failed}) {
    const std::string message = workspace::save_failure_message(outcome);
    EXPECT_FALSE(message.empty());
    messages.insert(message);
  }
  EXPECT_EQ(messages.size(), 4u);
  EXPECT_NE(web::gbk_to_utf8(workspace::save_failure_message(SaveOutcome::NameTooLong)).find("文件名太长"),
            std::string::npos);
}

}  // namespace
