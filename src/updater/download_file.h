// Opening the downloaded program file so that what is verified is what gets swapped in: the
// download is created afresh and exclusively (a leftover is removed first, a link is never
// followed), and read back for the last check the same way. Paths are the platform's own
// (UTF-16 on Windows), so a folder whose name GBK cannot hold still takes the download.
#pragma once

#include <cstdio>
#include <filesystem>

namespace updater {

// A new, empty file at `path` for writing, private to the user; null when it cannot be made
// (or something that is not a plain file stands there and cannot be removed).
std::FILE* create_download_file(const std::filesystem::path& path);

// The file at `path` for appending (a resumed download); null when it cannot be opened.
std::FILE* open_download_for_appending(const std::filesystem::path& path);

// The file at `path` for reading, only when it is a plain file and not a link; else null.
std::FILE* open_download_for_reading(const std::filesystem::path& path);

}  // namespace updater
