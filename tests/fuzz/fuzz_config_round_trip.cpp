// Config.ini as the program writes and reads it, over whatever file it finds there: the
// input gives the file's old bytes and the two remembered values. Writing a value through
// the profile file (scrambled and escaped by encode_value) and reading it back must give the
// value again, with the other value and the other lines of the file left as they were
// read; a value whose stored text is longer than the read buffer comes back cut to the
// buffer, never garbled. A file the reader does not take (larger than it reads) is refused
// by the writer and left exactly as it was.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "account/config_file.h"
#include "account/profile_file.h"
#include "shell/text.h"

namespace {

using fuzz::require;

// One folder for the whole run, in memory when /dev/shm is there (each write flushes the
// file to disk), removed at exit.
struct Folder {
  std::string path;
  Folder() {
    std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    pattern += "/fuzz-config-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~Folder() {
    ::unlink((path + "/Config.ini").c_str());
    ::rmdir(path.c_str());
  }
};

const std::string& file_path() {
  static Folder folder;
  static const std::string path = folder.path + "/Config.ini";
  return path;
}

// Input: old file bytes, zero byte, user name, zero byte, password (texts end at a zero).
struct Parts {
  std::string old_file, user_name, password;
};

Parts split_input(std::string_view input) {
  Parts parts;
  const size_t first = input.find('\0');
  parts.old_file = std::string(input.substr(0, first));
  if (first == std::string_view::npos) return parts;
  const std::string_view rest = input.substr(first + 1);
  const size_t second = rest.find('\0');
  parts.user_name = text::bytes_to_text(rest.substr(0, second));
  if (second != std::string_view::npos) parts.password = text::bytes_to_text(rest.substr(second + 1));
  return parts;
}

// What reading gives back for a value written with encode_value.
std::string expected_read(const std::string& value) {
  if (value.empty()) return {};
  const std::string stored = account::config::encode_value(value);
  if (stored.size() <= account::profile::kReadBufferSize - 1) return value;
  return account::config::decode_value(stored.substr(0, account::profile::kReadBufferSize - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Parts parts = split_input(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string& path = file_path();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(parts.old_file.data(), static_cast<std::streamsize>(parts.old_file.size()));
    require(static_cast<bool>(out));
  }
  account::config::override_path_for_testing(path);

  // Encoding alone: a value that fits the buffer decodes to itself.
  for (const std::string* value : {&parts.user_name, &parts.password}) {
    require(account::config::decode_value(account::config::encode_value(*value)) == *value);
  }

  auto file_bytes = [&path] {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // A write may be refused only when the file, before or after it, would be more than the
  // reader takes (a lone CR becoming CR LF at most doubles the old bytes); a refused write
  // leaves the file as it was.
  auto write = [&](const char* key, const std::string& value) {
    const std::string old = file_bytes();
    const bool written = account::config::write_value(key, value);
    if (!written) {
      require(file_bytes() == old);
      require(2 * old.size() + account::config::encode_value(value).size() + 64 > account::profile::kMaxFileBytes);
    }
    return written;
  };
  const bool user_written = write(account::config::kUserNameKey, parts.user_name);
  if (user_written) {
    require(account::config::read_value(account::config::kUserNameKey) == expected_read(parts.user_name));
  }
  const bool password_written = write(account::config::kPasswordKey, parts.password);
  if (password_written) {
    require(account::config::read_value(account::config::kPasswordKey) == expected_read(parts.password));
  }
  if (!user_written || !password_written) {
    account::config::override_path_for_testing(std::string());
    return 0;
  }
  require(account::config::read_value(account::config::kUserNameKey) == expected_read(parts.user_name));

  // Writing a value again leaves the file as it was.
  const std::string before = file_bytes();
  require(account::config::write_value(account::config::kUserNameKey, parts.user_name));
  require(before == file_bytes());

  // A key in another section reads back as what was written, from the raw profile calls.
  const std::string stored = account::config::encode_value(parts.user_name);
  if (stored.size() <= account::profile::kReadBufferSize - 1 &&
      account::profile::write_string(path, "Other", "name", stored)) {
    require(account::profile::read_string(path, "Other", "name") == stored);
    require(account::config::read_value(account::config::kUserNameKey) == expected_read(parts.user_name));
  }
  account::config::override_path_for_testing(std::string());
  return 0;
}
