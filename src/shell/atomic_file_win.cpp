#include "shell/atomic_file.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "shell/file_names.h"
#include "shell/write_all.h"

namespace shell {
namespace {

// A new temporary file beside `path`, made exclusively so that no other writer shares it.
HANDLE create_temporary(const std::wstring& path, std::wstring& temporary) {
  const DWORD stamp = GetTickCount() ^ (GetCurrentProcessId() << 16) ^ GetCurrentThreadId();
  for (DWORD attempt = 0; attempt < 100; ++attempt) {
    temporary = path + L"." + std::to_wstring(stamp + attempt) + L".tmp";
    const HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

// The bytes reach the disk before one move, which the system writes through, replaces the file.
bool replace_file_atomically(const std::string& path, const std::string& bytes) {
  return replace_file_atomically(native_path(path), bytes);
}

bool replace_file_atomically(const std::filesystem::path& path, const std::string& bytes) {
  const std::wstring& target = path.native();
  std::wstring temporary;
  const HANDLE file = create_temporary(target, temporary);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = write_all(file, bytes) && FlushFileBuffers(file) != 0;
  ok = CloseHandle(file) != 0 && ok;
  if (ok) {
    ok = MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

}  // namespace shell
