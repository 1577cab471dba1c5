/*
 * Opens the downloaded file through Win32 calls and wraps each handle in a C stdio stream.
 * Creation deletes whatever stands at the path, then asks for CREATE_NEW with no sharing, so it
 * fails if anything has reappeared there. Reading refuses folders and reparse points before it
 * opens anything.
 */
#include "updater/download_file.h"

#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace updater {
namespace {

// Turns a Win32 handle into a FILE*, closing the handle when no descriptor can be made from it.
std::FILE* file_of(HANDLE handle, int flags, const char* mode) {
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, mode);
  // The descriptor now owns the handle, so _close releases both.
  if (file == nullptr) _close(fd);
  return file;
}

}  // namespace

std::FILE* create_download_file(const std::filesystem::path& path) {
  const std::wstring& name = path.native();
  DeleteFileW(name.c_str());  // a leftover of an earlier try, or a link someone put there
  return file_of(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                 _O_WRONLY | _O_BINARY, "wb");
}

std::FILE* open_download_for_appending(const std::filesystem::path& path) {
  return _wfopen(path.c_str(), L"a+b");
}

std::FILE* open_download_for_reading(const std::filesystem::path& path) {
  const std::wstring& name = path.native();
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return nullptr;
  }
  return file_of(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                 _O_RDONLY | _O_BINARY, "rb");
}

}  // namespace updater
