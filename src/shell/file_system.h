// The few file questions the program asks, one file per platform answering them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace shell::files {

// Something (a file, a folder, a link) stands at `path`.
bool exists(const std::string& path);

// This user may create files in `folder` (on Windows, by the folder's access list).
bool folder_writable(const std::string& folder);

// Creates `folder` and its missing parents, private to the user where the platform has such
// a notion. True when the folder exists afterwards.
bool make_folders(const std::string& folder);

// The whole file, or nothing when it is not a plain file (a folder, a pipe, a device or a
// link to one), is larger than `max_bytes`, or cannot be read. Never blocks on a pipe.
std::optional<std::string> read_plain_file(const std::string& path, std::size_t max_bytes);

// Narrows what stands at `path` to its owner (a file to 0600, a folder to 0700) when others
// may read or write it; a link is left alone. True when it is private afterwards or does not
// exist. Windows: the user's own folders are private by their access lists, left as they are.
bool make_private(const std::string& path);

// Creates an empty file at `path` readable by its owner only, unless something stands there
// already. True when a file is there afterwards (made now or before).
bool create_private_file(const std::string& path);

}  // namespace shell::files
