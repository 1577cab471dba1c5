// Checks json_field against a slow version that follows the reading steps one at a time
// (drop quotes, keep between the first "{" and the last "}", drop braces, split at ",",
// take the first member holding key + ":", clean it up), on arbitrary replies and keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "regex/regex_wrapper.h"
#include "shell/text.h"
#include "web/reply_readers.h"

namespace {

// Last occurrence of a one-byte character at a character boundary, or -1.
long last_boundary_position(std::string_view s, char c) {
  long found = -1;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == c) found = static_cast<long>(i) + 1;
    i += (static_cast<unsigned char>(s[i]) >= 0x80 && i + 1 < s.size()) ? 2 : 1;
  }
  return found;
}

std::string step_by_step(std::string_view reply, std::string_view key) {
  const std::string unquoted = text::replace_all(reply, "\"", "");
  const long open = text::find(unquoted, "{");
  const long close = last_boundary_position(unquoted, '}');
  if (open == -1 || close == -1 || close < open) return {};
  std::string kept = unquoted.substr(static_cast<size_t>(open), static_cast<size_t>(close - open - 1));
  kept = text::replace_all(text::replace_all(kept, "}", ""), "{", "");
  const std::string probe = std::string(key) + ":";
  for (const std::string& member : text::split(kept, ",")) {
    const long at = text::find(member, probe);
    if (at == -1) continue;
    std::string value = member.substr(static_cast<size_t>(at) - 1 + probe.size());
    if (value.starts_with("\r\n")) value = value.substr(2);
    if (value.ends_with("\r\n")) value.resize(value.size() - 2);
    regex::RegexWrapper re;
    re.Create("\\n\\s*\\r", value);
    return re.Replace("");
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first zero byte separates the key from the reply; texts end at the next zero byte.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string key = text::bytes_to_text(input.substr(0, cut));
  const std::string reply = cut == std::string_view::npos ? std::string() : text::bytes_to_text(input.substr(cut + 1));

  const std::string fast = web::json_field(reply, key);
  if (fast != step_by_step(reply, key)) std::abort();
  if (fast.size() > reply.size()) std::abort();
  return 0;
}
