// The settings file Config.ini: where it lives, and the remembered account in its section
// "User". Values are stored scrambled (a one-byte shift) and, when the scrambled bytes would
// not survive the profile file, escaped so that every value reads back exactly.
#pragma once

#include <string>

#include "shell/install_kind.h"

namespace account::config {

inline constexpr const char* kFileName = "Config.ini";
inline constexpr const char* kSection = "User";
inline constexpr const char* kUserNameKey = "username";
inline constexpr const char* kPasswordKey = "pass";
// The scrambler's constant, the same for writing and reading.
inline constexpr int kScrambleShift = 7;

// Where the file lives, for reading and writing alike: beside the program, or in the user's
// configuration folder ($XDG_CONFIG_HOME or ~/.config, subfolder "rewrite-client").
enum class ConfigPlace {
  BesideProgram,     // the program's folder is writable: the file beside the program
  UserFolder,        // the file in the user's folder
  MoveToUserFolder,  // a file lies beside a program whose folder cannot be written: it is
                     // copied to the user's folder once, and that copy is read and written
};

// An existing file is kept where it can be written; a new one goes beside the program when
// that folder is writable. A package-managed program always uses the user's folder: its
// folder belongs to the package manager, even when root could write there.
ConfigPlace choose_config_place(shell::InstallKind install, bool beside_exists, bool program_folder_writable,
                                bool user_file_exists);

// The file's path as the place says (the user's folder is created when it is the one).
std::string path();

// Test hook: read and write this file instead (empty text: back to the real places).
void override_path_for_testing(std::string path);

// Scrambled, and escaped when needed, text of a value as it goes into the file.
std::string encode_value(const std::string& value);
// Inverse of encode_value for whatever the file holds.
std::string decode_value(const std::string& stored);

// Reads one remembered value ("username" or "pass"), unscrambled; empty when missing.
std::string read_value(const char* key);
// Writes one remembered value (an empty value forgets it). False when the file could not
// be written; callers go on as if it had been.
bool write_value(const char* key, const std::string& value);

}  // namespace account::config
