// For the fuzz targets that open a store file made of the input: one folder for the whole
// run (in memory when /dev/shm is there), emptied after every input so that files moved
// aside do not pile up.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

class StoreFolder {
 public:
  explicit StoreFolder(const char* stem) {
    std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/");
    pattern += stem;
    pattern += "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~StoreFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  // Writes `bytes` as the store's file, everything else in the folder gone first.
  std::string file_with(std::string_view bytes, const char* name) {
    empty();
    const std::string file = path_ + "/" + name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
    return file;
  }

  void empty() {
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(path_, ignored)) {
      std::filesystem::remove_all(item.path(), ignored);
    }
  }

 private:
  std::string path_;
};

}  // namespace fuzz
