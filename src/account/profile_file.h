// Reading and writing one value of an INI-style profile file, with the rules the settings
// file has always followed: section and key names match without regard to ASCII case,
// values are trimmed and lose one pair of surrounding quotes, values come back through a
// buffer of fixed size, and a write changes only the line of its key.
#pragma once

#include <cstddef>
#include <string>

namespace account::profile {

// Size of the read buffer, terminating zero included: values come back cut to one byte less.
inline constexpr std::size_t kReadBufferSize = 10240;
// A file larger than this is no settings file: it reads as unreadable and is never rewritten.
inline constexpr std::size_t kMaxFileBytes = 64 * 1024;

// The value of `key` in `section`, or empty text when the file, the section or the key is
// missing or the file cannot be read: not a plain file (a folder, a pipe, a device), larger
// than kMaxFileBytes, or a read error. Lines may end in CR LF, LF or CR.
std::string read_string(const std::string& path, const std::string& section, const std::string& key);

// Sets `key` in `section` to `value`, creating the file and the section when missing and
// replacing the key's line in place; every other line stays as it was. The file is replaced
// as a whole (temporary file in the same folder, flushed to disk, renamed over the old one),
// so a crash leaves either the old or the new file. Every line break of the new file is the
// file's first one (a lone CR becomes CR LF). False when the value cannot be stored (it holds
// a line break or a zero byte), the file exists but cannot be read, or it cannot be written.
bool write_string(const std::string& path, const std::string& section, const std::string& key,
                  const std::string& value);

}  // namespace account::profile
