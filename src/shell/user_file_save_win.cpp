/*
 * Saves a chosen file on Windows. It resolves a link to its final path, then refuses names over
 * 255 units, folders, and read-only or unwritable files. It writes the bytes to a temporary file
 * in the same folder, flushes it and moves it over the target. Each failure maps a Windows error
 * code to a SaveOutcome through outcome_of, and the temporary file is deleted whenever a later
 * step fails.
 */
#include "shell/user_file_save.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <vector>

#include "shell/write_all.h"

namespace shell {
namespace {

// The longest name one folder entry may have on the usual file systems (NTFS, FAT32, exFAT).
constexpr std::size_t kMaxNameUnits = 255;

// Sharing and lock violations count as NotPermitted: another program holding the file keeps it
// from being written, and every such failure comes before the move, so nothing has changed.
SaveOutcome outcome_of(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return SaveOutcome::NotPermitted;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return SaveOutcome::NameTooLong;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return SaveOutcome::NoSuchFolder;
    default:
      return SaveOutcome::Failed;
  }
}

SaveResult failure(DWORD error) { return SaveResult{outcome_of(error), {}}; }

// The last error, never 0: a call that failed without saying why still failed.
DWORD last_error() {
  const DWORD error = GetLastError();
  return error != 0 ? error : ERROR_WRITE_FAULT;
}

// Where a link (a symbolic link or a junction) at `path` leads; `path` itself otherwise.
std::wstring final_target(const std::wstring& path) {
  // A path that does not exist, or is not a reparse point, comes back unchanged, so a new file
  // keeps the chosen name.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  // Access 0 with backup semantics opens the final object, file or folder, only to ask its name;
  // the wide sharing mode lets it open while others hold it.
  const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  // 32768 wide characters covers the longest path the wide calls take; a name that would not fit
  // returns a size at least this large, which is caught below.
  std::vector<wchar_t> name(32768);
  const DWORD length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  CloseHandle(file);
  // Any failure falls back to the chosen path.
  if (length == 0 || length >= name.size()) return path;
  return std::wstring(name.data(), length);
}

std::wstring folder_of(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

// A new temporary file in `folder` with a short name, so that a long chosen name leaves room.
HANDLE create_temporary(const std::wstring& folder, std::wstring& name) {
  static std::atomic<unsigned> counter{0};
  // Mixing in the process id makes two processes saving at the same tick start from different
  // numbers; the counter separates calls within one process.
  const DWORD stamp = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + L"\\.save-" + std::to_wstring(stamp + counter++) + L".tmp";
    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a name already taken moves on to the next one; any other failure returns at once, with
    // its error still in GetLastError for the caller.
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

SaveResult save_user_file(const std::filesystem::path& path, const std::string& bytes) {
  // Resolved first, so the length and attribute checks and the final move all apply to the file a
  // link leads to.
  const std::wstring target = final_target(path.native());
  if (target.empty()) return failure(ERROR_PATH_NOT_FOUND);
  const std::size_t slash = target.find_last_of(L"\\/");
  // Counts the units after the last separator; for example, a chosen name of 256 characters fails
  // here before any file is made.
  if (target.size() - (slash == std::wstring::npos ? 0 : slash + 1) > kMaxNameUnits) {
    return failure(ERROR_FILENAME_EXCED_RANGE);
  }

  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A folder at that name, or the read-only attribute, is refused before the access list is
    // asked.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return failure(ERROR_DIRECTORY);
    if (attributes & FILE_ATTRIBUTE_READONLY) return failure(ERROR_ACCESS_DENIED);
    // The access list decides: open it for writing without changing it.
    const HANDLE probe = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A denied access or a sharing conflict returns here, before any temporary file exists.
    if (probe == INVALID_HANDLE_VALUE) return failure(GetLastError());
    CloseHandle(probe);
  }

  std::wstring temporary;
  const HANDLE file = create_temporary(folder_of(target), temporary);
  if (file == INVALID_HANDLE_VALUE) return failure(GetLastError());
  DWORD error = 0;
  // The flush puts the bytes on disk before the move can make them the file's content.
  if (!write_all(file, bytes) || !FlushFileBuffers(file)) error = last_error();
  // The handle is closed even after a write failure; the close's own error is kept only when none
  // came before it.
  if (!CloseHandle(file) && error == 0) error = last_error();
  if (error == 0 &&
      !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = last_error();
  }
  if (error != 0) {
    // Whichever step failed, the temporary is removed so that no .save- file is left in the
    // folder.
    DeleteFileW(temporary.c_str());
    return failure(error);
  }
  // written is the resolved target, which differs from path when a link was followed.
  return SaveResult{SaveOutcome::Saved, std::filesystem::path(target)};
}

}  // namespace shell
