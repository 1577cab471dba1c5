// The settings file Config.ini: where it lives, and the remembered account in its section
// "User". Values are stored scrambled (a one-byte shift) and, when the scrambled bytes would
// not survive the profile file, escaped so that every value reads back exactly.
#pragma once

#include <string>

namespace account::config {

inline constexpr const char* kFileName = "Config.ini";
inline constexpr const char* kSection = "User";
inline constexpr const char* kUserNameKey = "username";
inline constexpr const char* kPasswordKey = "pass";
// The scrambler's constant, the same for writing and reading.
inline constexpr int kScrambleShift = 7;

// Where the file is read from: beside the program when a file is there, else in the user's
// configuration folder ($XDG_CONFIG_HOME or ~/.config, subfolder "rewrite-client").
std::string read_path();
// Where the file is written: beside the program when that folder is writable, else in the
// user's configuration folder (created when missing).
std::string write_path();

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
