/*
 * Decides from names and lengths alone whether the replacement script can carry a program.
 * batch_name_form picks an expansion by the characters the name holds, and each swap check adds
 * the longest file the script touches to the folder and compares the sum with its platform's path
 * limit.
 */
#include "updater/swap_names.h"

#include <algorithm>

#include "updater/swap_script.h"

namespace updater {
namespace {

bool is_printable_ascii(char16_t c) { return c >= 0x20 && c <= 0x7E; }

// "%A", "%B" or "%~..." would be read as the loop's variables when Wine's cmd reads the
// substituted name again.
bool names_loop_variable(std::u16string_view name) {
  // Stops one short of the end, so a trailing "%" with nothing after it is allowed.
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] != u'%') continue;
    const char16_t next = name[i + 1];
    if (next == u'~' || next == u'A' || next == u'B') return true;
  }
  return false;
}

constexpr std::size_t kBackupSuffixLength = 4;  // ".bak"

// The longest full path the script touches in a folder of `folder_length` units: the
// program's ".bak" copy, the download or the script itself.
std::size_t longest_path(std::size_t folder_length, bool folder_ends_with_separator, std::size_t program_name_length,
                         std::size_t script_name_length) {
  // The longest file is whichever is longest among the program name plus ".bak", the download and
  // the script.
  const std::size_t longest_file = std::max(
      {program_name_length + kBackupSuffixLength, std::char_traits<char>::length(kDownloadFileName), script_name_length});
  // One separator is added unless the folder already ends in one; a 10-unit folder without one and
  // a 20-unit longest name give 31.
  return folder_length + (folder_ends_with_separator ? 0 : 1) + longest_file;
}

}  // namespace

BatchNameForm batch_name_form(std::u16string_view name) {
  if (name.empty()) return BatchNameForm::None;
  const bool has_bang = name.find(u'!') != std::u16string_view::npos;
  const bool has_percent = name.find(u'%') != std::u16string_view::npos;
  // Checked in order: any name without "!" takes delayed expansion, even one holding "%".
  if (!has_bang) return BatchNameForm::DelayedExpansion;
  if (!has_percent) return BatchNameForm::PlainExpansion;
  if (std::all_of(name.begin(), name.end(), is_printable_ascii) && name.front() != u'=' && !names_loop_variable(name)) {
    return BatchNameForm::ListedVariable;
  }
  return BatchNameForm::None;
}

bool batch_swap_possible(std::u16string_view folder, std::u16string_view program_name) {
  if (folder.empty() || batch_name_form(program_name) == BatchNameForm::None) return false;
  const bool separator_ends = folder.back() == u'\\' || folder.back() == u'/';
  return longest_path(folder.size(), separator_ends, program_name.size(),
                      std::char_traits<char>::length(kBatchScriptName)) <= kBatchLongestPath;
}

bool shell_swap_possible(std::string_view folder, std::string_view program_name) {
  if (folder.empty() || program_name.empty()) return false;
  // A 252-byte name gives a 256-byte ".bak" name, over 255, so it is refused.
  if (program_name.size() + kBackupSuffixLength > kShellLongestName) return false;
  return longest_path(folder.size(), folder.back() == '/', program_name.size(),
                      std::char_traits<char>::length(kShellScriptName)) <= kShellLongestPath;
}

}  // namespace updater
