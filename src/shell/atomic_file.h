// Replacing a file whole: the new bytes go to a temporary file beside it, reach the disk, and
// a rename puts them in place, so a reader, a crash or a power cut sees the old file or the
// new one, never half of one.
#pragma once

#include <filesystem>
#include <string>

namespace shell {

// Keeps the old file's permission bits (a new file is private to the user). False, with the
// old file untouched, when any step fails.
bool replace_file_atomically(const std::string& path, const std::string& bytes);

// The same for a path as the platform's file calls take it (a name GBK cannot hold included).
bool replace_file_atomically(const std::filesystem::path& path, const std::string& bytes);

}  // namespace shell
