// Small file and socket helpers shared by tests.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

std::string read_all(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content, std::filesystem::perms mode);
// A loopback port on which nothing listens.
int closed_port();

}  // namespace testsupport
