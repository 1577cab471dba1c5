#include "web/blank_lines.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "regex/regex_wrapper.h"
#include "shell/gbk_chars.h"

namespace web {
namespace {

// What "\n\s*\r" matches, found in one pass over a run: each match takes the run up to its
// first carriage return; the next one, anchored (\G) right behind that carriage return,
// takes it on to the next. A run with no carriage return left is skipped whole ((*SKIP)),
// so no line feed inside it starts the same scan again: the work is linear in the run.
constexpr std::string_view kBlankLinePattern = R"((?:\n|\G(?<=\r))[^\S\r]*+(?:\r|(*SKIP)(*FAIL)))";

// Runs of white space holding a carriage return closer than this are handed to the pattern
// together, so that a value with a line end every few dozen bytes costs one search.
constexpr std::size_t kJoinGap = 256;

constexpr bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::size_t find_carriage_return(std::string_view text, std::size_t from, std::size_t to) {
  if (from >= to) return std::string_view::npos;
  const void* at = std::memchr(text.data() + from, '\r', to - from);
  return at == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
}

std::size_t end_of_white(std::string_view text, std::size_t at) {
  while (at < text.size() && is_white(text[at])) ++at;
  return at;
}

}  // namespace

// Every match of the pattern is white space ending in a carriage return, so it lies inside
// one run of white space that holds a carriage return, and nothing outside the run decides
// it: the byte before the run is no carriage return and no match ends there. So only the
// runs with a carriage return (found with memchr) go to the pattern, each from a character
// boundary, and the bytes between them are kept as they are; the result is the same byte
// for byte as the pattern over the whole value, without walking long runs of other bytes.
void keep_without_blank_lines(std::string& text, std::size_t begin, std::size_t end) {
  char* const data = text.data();
  // Bytes are read at or after `pos` and written before it, so the view stays good.
  const std::string_view value(data + begin, end - begin);
  std::size_t write = 0;
  std::size_t pos = 0;  // always at a character boundary of the value
  const auto keep = [&](const char* from, std::size_t size) {
    if (size != 0 && data + write != from) std::memmove(data + write, from, size);
    write += size;
  };
  while (true) {
    const std::size_t first = find_carriage_return(value, pos, value.size());
    if (first == std::string_view::npos) break;
    std::size_t start = first;
    while (start > pos && is_white(value[start - 1])) --start;
    // A run opening on the second byte of a character starts at that character.
    if (!text::at_char_boundary(value.substr(pos), start - pos)) --start;
    std::size_t stop = end_of_white(value, first);
    while (true) {
      const std::size_t next = find_carriage_return(value, stop, std::min(value.size(), stop + kJoinGap));
      if (next == std::string_view::npos) break;
      stop = end_of_white(value, next);
    }
    keep(value.data() + pos, start - pos);
    regex::RegexWrapper blank_lines;
    blank_lines.Create(kBlankLinePattern, value.substr(start, stop - start));
    const std::string cleaned = blank_lines.Replace("");
    keep(cleaned.data(), cleaned.size());
    pos = stop;
  }
  keep(value.data() + pos, value.size() - pos);
  text.resize(write);
}

}  // namespace web
