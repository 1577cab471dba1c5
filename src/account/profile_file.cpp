#include "account/profile_file.h"

#include <optional>
#include <string_view>
#include <vector>

#include "shell/atomic_file.h"
#include "shell/cut_at_zero.h"
#include "shell/file_system.h"

namespace account::profile {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Nothing when the file is not a plain file or larger than any settings file can be.
std::optional<std::string> read_whole_file(const std::string& path) {
  return shell::files::read_plain_file(path, kMaxFileBytes);
}

// One line of the file without its line break; `line_break` keeps the break that ended it.
struct Line {
  std::string text;
  std::string line_break;
};

// A line ends at CR LF, at a lone LF or at a lone CR.
std::vector<Line> split_lines(const std::string& bytes) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t stop = bytes.find_first_of("\r\n", start);
    Line line;
    if (stop == std::string::npos) {
      line.text = bytes.substr(start);
      start = bytes.size();
    } else {
      line.text = bytes.substr(start, stop - start);
      const bool crlf = bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n';
      line.line_break = crlf ? "\r\n" : bytes.substr(stop, 1);
      start = stop + line.line_break.size();
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// "[name]" (after leading blanks) gives the section name; anything else is not a header.
std::optional<std::string_view> section_header(std::string_view line) {
  line = trim_blanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trim_blanks(line.substr(1, close - 1));
}

// "key=value" gives the trimmed key; lines without "=" hold no key.
std::optional<std::string_view> key_of(std::string_view line) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return trim_blanks(line.substr(0, eq));
}

std::string value_of(std::string_view line) {
  std::string_view value = trim_blanks(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  value = text::up_to_first_zero(value);
  if (value.size() > kReadBufferSize - 1) value = value.substr(0, kReadBufferSize - 1);
  return std::string(value);
}

}  // namespace

std::string read_string(const std::string& path, const std::string& section, const std::string& key) {
  std::optional<std::string> bytes = read_whole_file(path);
  if (!bytes) return {};
  bool in_section = false;
  for (const Line& line : split_lines(*bytes)) {
    if (auto header = section_header(line.text)) {
      in_section = same_name(*header, section);
      continue;
    }
    if (!in_section) continue;
    auto name = key_of(line.text);
    if (name && same_name(*name, key)) return value_of(line.text);
  }
  return {};
}

bool write_string(const std::string& path, const std::string& section, const std::string& key,
                  const std::string& value) {
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return false;
  std::optional<std::string> old_bytes = read_whole_file(path);
  if (!old_bytes) {
    // A file that exists but cannot be read must not be replaced by one holding only this key.
    if (shell::files::exists(path)) return false;
    old_bytes.emplace();
  }
  std::vector<Line> lines = split_lines(*old_bytes);
  // One line break for the whole file: the file's first, a lone CR becoming CR LF.
  std::string line_break = "\n";
  for (const Line& line : lines) {
    if (!line.line_break.empty()) {
      line_break = line.line_break == "\r" ? "\r\n" : line.line_break;
      break;
    }
  }
  for (Line& line : lines) {
    if (!line.line_break.empty()) line.line_break = line_break;
  }
  const std::string new_line = key + "=" + value;

  std::optional<std::size_t> section_at;   // index of the section's header line
  std::optional<std::size_t> key_at;       // index of the key's line
  std::optional<std::size_t> last_in_section;  // last non-blank line of the section
  bool in_section = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (auto header = section_header(lines[i].text)) {
      if (in_section) break;  // the first matching section is the one that counts
      in_section = same_name(*header, section);
      if (in_section) {
        section_at = i;
        last_in_section = i;
      }
      continue;
    }
    if (!in_section) continue;
    if (!trim_blanks(lines[i].text).empty()) last_in_section = i;
    auto name = key_of(lines[i].text);
    if (name && same_name(*name, key)) {
      key_at = i;
      break;
    }
  }

  if (key_at) {
    lines[*key_at].text = new_line;
  } else if (section_at) {
    lines.insert(lines.begin() + static_cast<long>(*last_in_section) + 1, Line{new_line, line_break});
  } else {
    lines.push_back(Line{"[" + section + "]", line_break});
    lines.push_back(Line{new_line, line_break});
  }

  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bytes += lines[i].text;
    const std::string& own = lines[i].line_break;
    // A last line that ends without LF gets one when something follows it: without a break
    // it takes the file's, after a lone CR an LF, so that the lines stay apart when read.
    const bool ends_line = !own.empty() && own.back() == '\n';
    if (ends_line || i + 1 == lines.size()) {
      bytes += own;
    } else {
      bytes += own.empty() ? line_break : own + "\n";
    }
  }
  // Never write a file that would read back as unreadable.
  if (bytes.size() > kMaxFileBytes) return false;
  return shell::replace_file_atomically(path, bytes);
}

}  // namespace account::profile
