// The program's log: a small text file in the user's data folder that a writer can send when
// something went wrong. One line per event (start, each exchange with the service, each update
// decision, each store moved aside), UTF-8, rotated at 1 MB with two older files kept.
//
// What goes in is only what the callers pass: never a password, a cookie, a token, a captcha
// code or the article's text. Until the log is opened, lines go nowhere (tests, tools).
#pragma once

#include <string>
#include <string_view>

namespace shell {

inline constexpr std::size_t kProgramLogRotateBytes = 1024 * 1024;
inline constexpr std::size_t kProgramLogOldFiles = 2;

// "rewrite-client.log" in the user's data folder; empty when the platform names none.
std::string default_program_log_path();

// Opens (creating its folder) the log at `path`, replacing any log already open; false when
// the file cannot be written (the program goes on without a log).
bool open_program_log(const std::string& path);
// Writes what is pending and closes the log.
void close_program_log();
// The file being written, empty when no log is open.
std::string program_log_path();

// `area` names the part of the program ("service", "update", "store", "start"); the text is
// UTF-8 (ASCII in practice). Safe from any thread.
void log_info(std::string_view area, std::string_view text);
void log_warning(std::string_view area, std::string_view text);

}  // namespace shell
