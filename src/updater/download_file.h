// Opening the downloaded program file so that what is verified is what gets swapped in: the
// download is created afresh and exclusively (a leftover is removed first, a link is never
// followed), and read back for the last check the same way.
#pragma once

#include <cstdio>
#include <string>

namespace updater {

// A new, empty file at `path` for writing, private to the user; null when it cannot be made
// (or something that is not a plain file stands there and cannot be removed).
std::FILE* create_download_file(const std::string& path);

// The file at `path` for reading, only when it is a plain file and not a link; else null.
std::FILE* open_download_for_reading(const std::string& path);

}  // namespace updater
