/*
 * Adds the text-file name rule to a chosen path, hands the writing to shell::save_user_file, and
 * turns each save outcome into the message the writer sees.
 */
#include "workspace/result_save.h"

#include "shell/code_pages.h"

namespace workspace {

std::filesystem::path result_file_path(const std::filesystem::path& chosen) {
  std::filesystem::path path = chosen;
  // Examples: notes becomes notes.txt and notes.md stays as it is. A name like .profile counts as
  // having no extension, so it becomes .profile.txt. A path ending in a separator has an empty
  // filename and is left unchanged.
  if (!path.filename().empty() && path.filename().extension().empty()) path += ".txt";
  return path;
}

shell::SaveResult save_result_file(const std::filesystem::path& chosen, const std::string& bytes) {
  return shell::save_user_file(result_file_path(chosen), bytes);
}

std::string save_failure_message(shell::SaveOutcome outcome) {
  switch (outcome) {
    case shell::SaveOutcome::Saved:
      return {};
    case shell::SaveOutcome::NotPermitted:
      return text::gbk("无法写入该文件：权限不足");
    case shell::SaveOutcome::NameTooLong:
      return text::gbk("文件名太长，请换一个短一些的名字再保存。");
    case shell::SaveOutcome::NoSuchFolder:
      return text::gbk("保存失败：文件夹不存在，请换一个位置再试。");
    case shell::SaveOutcome::Failed:
      break;
  }
  // Failed, and any value the switch does not name, get the general message.
  return text::gbk("保存失败，请换一个位置再试。");
}

}  // namespace workspace
