// File and folder names are text like all other text of the program: GBK bytes. These turn
// one into what the platform's file calls take, and back. On Windows that is UTF-16, so a
// folder with Chinese characters works whatever the system's ANSI code page is.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace shell {

// The platform's path for a name: its bytes as they are on POSIX, UTF-16 decoded from GBK
// on Windows. `.c_str()` is what the wide Windows calls take.
std::filesystem::path native_path(const std::string& name);

// The name back from a platform path (GBK; "?" for a character GBK cannot hold).
std::string name_of(const std::filesystem::path& path);

// The name as SQLite's file calls take it: UTF-8 on Windows, the bytes as they are elsewhere.
std::string sqlite_file_name(const std::string& name);

// std::fopen for a name (on Windows through the wide call).
std::FILE* open_c_file(const std::string& name, const char* mode);

// Removes the file; false when it is still there.
bool remove_file(const std::string& name);

// Joins a folder and a name with the platform's separator.
std::string in_folder(const std::string& folder, const std::string& name);

}  // namespace shell
