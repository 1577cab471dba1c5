// Which program folders and file names the replacement script can carry, decided before
// anything is downloaded: an update that could never be swapped in is not offered.
//
// The batch script gets the program's file name from an environment variable. Command
// interpreters differ in whether they read an expanded value again: Wine's cmd looks for more
// "!" in what "!VAR!" gave, for more "%" in what "%VAR%" gave, and for more "%A" in what a
// for variable "%%A" gave. So the form of expansion is chosen per name such that the name
// holds nothing its own form would read again; a name no form can carry is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "updater/program_place.h"

namespace updater {

enum class BatchNameForm {
  DelayedExpansion,  // "!VAR!" with delayed expansion on: names without "!"
  PlainExpansion,    // "%VAR%" with delayed expansion off: names with "!" but without "%"
  ListedVariable,    // a for /f variable over what "set VAR" prints, delayed expansion off:
                     // names with both, of printable ASCII only (the listing passes through
                     // the console's code page), not starting with "=" (a delimiter there),
                     // and with no "%" before "~", "A" or "B" (the loop's own variables)
  None,              // no form carries the name
};

BatchNameForm batch_name_form(std::u16string_view program_name);

// The longest full path the batch swap may touch: cmd's copy, move, start and del, and the
// download file without long-path support, take MAX_PATH (260) UTF-16 units with the closing
// zero.
inline constexpr std::size_t kBatchLongestPath = 259;

// The longest full path the shell swap may touch: PATH_MAX (4096) bytes with the closing zero;
// and the longest file name, NAME_MAX, which the program's ".bak" copy must keep to.
inline constexpr std::size_t kShellLongestPath = 4095;
inline constexpr std::size_t kShellLongestName = 255;

// Whether the batch script can carry this name, and every file it touches in this folder
// ("update.exe.tmp", "update1.bat", the program and its ".bak" copy) stays within
// kBatchLongestPath. `folder` is the full folder as Windows gives it (UTF-16).
bool batch_swap_possible(std::u16string_view folder, std::u16string_view program_name);

// The same for the shell script, which quotes every name: only the lengths count.
bool shell_swap_possible(std::string_view folder, std::string_view program_name);

// The rule of this platform for the program at `place` (swap_runner_win.cpp / _posix.cpp).
bool swap_possible(const ProgramPlace& place);

}  // namespace updater
