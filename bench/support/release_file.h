// The release file the update-download benchmarks download.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace bench {

// `megabytes` of random bytes, no two megabytes alike, so nothing on the way compresses them.
inline void make_release(const std::filesystem::path& path, std::size_t megabytes) {
  std::vector<char> block(1 << 20);
  std::mt19937 generator(42);
  for (char& c : block) c = static_cast<char>(generator() & 0xFF);
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < megabytes; ++i) {
    block[i % block.size()] ^= 0x5A;
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

}  // namespace bench
