// A fresh folder under the system's temporary folder, removed with everything in it when the
// test ends. Header only and plain C++, so that tests without the reference service use it.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace testsupport {

class TempFolder {
 public:
  // The folder's name starts with `stem`; the rest makes it unique.
  explicit TempFolder(const std::string& stem = "rewrite-test") {
    std::error_code failed;
    const std::filesystem::path base = std::filesystem::temp_directory_path(failed);
    if (failed) return;
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate = base / (stem + "-" + std::to_string(random() % 1000000000));
      // create_directory is false for a folder that was already there: another test's.
      if (std::filesystem::create_directory(candidate, failed)) path_ = candidate;
    }
    if (!path_.empty()) std::filesystem::permissions(path_, std::filesystem::perms::owner_all, failed);
  }
  ~TempFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    // A test may have taken the write permission away to provoke a failure.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // False when the folder could not be made.
  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
