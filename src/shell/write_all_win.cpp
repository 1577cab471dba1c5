/*
 * Writes every byte to a Windows handle, calling WriteFile again for whatever a call left
 * unwritten.
 */
#include <windows.h>

#include <cstddef>

#include "shell/write_all.h"

namespace shell {

bool write_all(void* file, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    // One call asks at most 2^30 bytes, so the count always fits a DWORD.
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(file), bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace shell
