/*
 * Answers the same questions with wide Windows calls, turning each GBK name into UTF-16 first.
 * File attributes stand in for stat. Write permission is found by creating a file, not by reading
 * access lists.
 */
#include "shell/file_system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "shell/file_names.h"

namespace shell::files {
namespace {

std::wstring wide_name(const std::string& name) { return native_path(name).native(); }

}  // namespace

bool exists(const std::string& path) {
  return GetFileAttributesW(wide_name(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Access lists decide on Windows, and only trying tells: a file that is gone once closed.
bool folder_writable(const std::string& folder) {
  // The process id in the name keeps two running copies from colliding on one probe, since
  // CREATE_NEW fails on a name that exists.
  const std::wstring probe = wide_name(in_folder(folder, "write-test-" + std::to_string(GetCurrentProcessId())));
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool make_folders(const std::string& folder) {
  if (folder.empty()) return false;
  const std::wstring wide = wide_name(folder);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // An existing entry is success only if it is a folder.
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const std::size_t cut = folder.find_last_of("\\/");
  // The recursion stops before a drive root: for "C:\a" the cut follows "C:", whose last byte is
  // ':', so "C:" is never created. A cut at index 0 stops at a leading separator.
  if (cut != std::string::npos && cut > 0 && folder[cut - 1] != ':') make_folders(folder.substr(0, cut));
  // ERROR_ALREADY_EXISTS covers a folder that another process created in the meantime.
  return CreateDirectoryW(wide.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::optional<std::string> read_plain_file(const std::string& path, std::size_t max_bytes) {
  // Shared read and write let the file be read while another program holds it open; growth during
  // the read is caught below.
  const HANDLE file = CreateFileW(wide_name(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> bytes;
  LARGE_INTEGER size{};
  // Only a disk file is read, so a pipe or device handle is closed unread.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= max_bytes) {
    std::string read_so_far;
    char buffer[4096];
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) break;
      if (n == 0) {
        bytes = std::move(read_so_far);
        break;
      }
      read_so_far.append(buffer, n);
      if (read_so_far.size() > max_bytes) break;  // it grew while being read
    }
  }
  CloseHandle(file);
  return bytes;
}

// LocalAppData is private to the user by its access list; the files inherit it.
bool make_private(const std::string&) { return true; }

bool create_private_file(const std::string& path) {
  const HANDLE file = CreateFileW(wide_name(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
  // ERROR_FILE_EXISTS from CREATE_NEW means a file was there before, which counts as success.
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
  CloseHandle(file);
  return true;
}

}  // namespace shell::files
