#include "account/config_file.h"

#include <string_view>

#include "account/profile_file.h"
#include "shell/atomic_file.h"
#include "shell/file_names.h"
#include "shell/file_system.h"
#include "shell/hex.h"
#include "shell/install_kind.h"
#include "shell/overridable_setting.h"
#include "shell/program_end.h"
#include "shell/user_folders.h"
#include "web/reply_readers.h"

namespace account::config {
namespace {

// Empty: the real places.
shell::OverridableSetting<std::string>& path_override() {
  static shell::OverridableSetting<std::string> setting{std::string()};
  return setting;
}

// Marks an escaped value: "%" followed by the scrambled bytes with the unsafe ones as %XX.
constexpr char kEscapeMarker = '%';

std::string beside_program() { return shell::in_folder(shell::program_folder(), kFileName); }
std::string in_user_folder() { return shell::in_folder(shell::user_config_folder(), kFileName); }

void make_user_config_folder() { shell::files::make_folders(shell::user_config_folder()); }

bool file_exists(const std::string& path) { return shell::files::exists(path); }

// Bytes that the profile file would change or cut: zero, line breaks, the blanks and quotes
// that reading trims, and the marker itself.
bool unsafe_in_file(unsigned char c) {
  return c == 0 || c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '"' || c == '\'' ||
         c == kEscapeMarker;
}

// A plain scrambled value survives when it has no zero or line break, no blank at either
// end, no pair of quotes around it and does not start like an escaped value.
bool survives_plain(const std::string& s) {
  if (s.empty()) return true;
  if (s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (blank(s.front()) || blank(s.back())) return false;
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) return false;
  return s.front() != kEscapeMarker;
}

// A whole copy: the target is all of it or nothing.
bool copy_file_whole(const std::string& from, const std::string& to) {
  const std::optional<std::string> bytes = shell::files::read_plain_file(from, profile::kMaxFileBytes);
  return bytes && shell::replace_file_atomically(to, *bytes);
}

}  // namespace

ConfigPlace choose_config_place(shell::InstallKind install, bool beside_exists, bool program_folder_writable,
                                bool user_file_exists) {
  if (install == shell::InstallKind::PackageManaged) return ConfigPlace::UserFolder;
  if (beside_exists) return program_folder_writable ? ConfigPlace::BesideProgram : ConfigPlace::MoveToUserFolder;
  if (user_file_exists) return ConfigPlace::UserFolder;
  return program_folder_writable ? ConfigPlace::BesideProgram : ConfigPlace::UserFolder;
}

std::string path() {
  std::string forced = path_override().get();
  if (!forced.empty()) return forced;
  const std::string beside = beside_program();
  const std::string user = in_user_folder();
  switch (choose_config_place(shell::install_kind(), file_exists(beside),
                              shell::files::folder_writable(shell::program_folder()), file_exists(user))) {
    case ConfigPlace::BesideProgram:
      return beside;
    case ConfigPlace::MoveToUserFolder:
      make_user_config_folder();
      // Once: the file beside the program is copied over and from then on left alone.
      if (!file_exists(user)) copy_file_whole(beside, user);
      return user;
    case ConfigPlace::UserFolder:
      make_user_config_folder();
      return user;
  }
  return user;
}

void override_path_for_testing(std::string path) { path_override().override_for_testing(std::move(path)); }

std::string encode_value(const std::string& value) {
  // The adding direction of the scrambler, byte by byte: web::shift_bytes would stop at a
  // byte that becomes zero, and such a value must still be stored whole.
  std::string scrambled = value;
  for (char& c : scrambled) c = static_cast<char>(static_cast<unsigned char>(c) + kScrambleShift);
  if (survives_plain(scrambled)) return scrambled;
  std::string escaped(1, kEscapeMarker);
  for (char c : scrambled) {
    auto byte = static_cast<unsigned char>(c);
    if (unsafe_in_file(byte)) {
      escaped += '%';
      text::append_hex_byte(escaped, byte, text::HexCase::Upper);
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string decode_value(const std::string& stored) {
  std::string scrambled;
  if (!stored.empty() && stored.front() == kEscapeMarker) {
    const std::string_view body = stored;
    for (std::size_t i = 1; i < body.size(); ++i) {
      const long byte = body[i] == '%' && i + 2 < body.size() ? text::hex_value_at(body, i + 1, 2) : -1;
      if (byte >= 0) {
        scrambled += static_cast<char>(byte);
        i += 2;
      } else {
        scrambled += body[i];
      }
    }
  } else {
    scrambled = stored;
  }
  // Subtracting direction; the result ends at a byte that became zero, which a value that
  // was written by encode_value never holds.
  return web::shift_bytes(scrambled, kScrambleShift, 0);
}

std::string read_value(const char* key) {
  return decode_value(profile::read_string(path(), kSection, key));
}

bool write_value(const char* key, const std::string& value) {
  return profile::write_string(path(), kSection, key, value.empty() ? std::string() : encode_value(value));
}

}  // namespace account::config
