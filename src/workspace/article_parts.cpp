#include "workspace/article_parts.h"

#include <algorithm>
#include <string_view>

#include "shell/code_pages.h"
#include "shell/gbk_chars.h"

namespace workspace {
namespace {

enum class Level { Paragraph, Sentence, Character };

bool at_crlf(std::string_view s, std::size_t i) { return i + 1 < s.size() && s[i] == '\r' && s[i + 1] == '\n'; }

// Whether the character at byte i ends a sentence: 。！？； in GBK, or ! ? ; in ASCII.
bool is_sentence_end(std::string_view s, std::size_t i, std::size_t width) {
  if (width == 1) return s[i] == '!' || s[i] == '?' || s[i] == ';';
  static const std::string marks = text::gbk("。！？；");
  for (std::size_t m = 0; m + 1 < marks.size(); m += 2) {
    if (s[i] == marks[m] && s[i + 1] == marks[m + 1]) return true;
  }
  return false;
}

// Byte offset just past the next piece of `s` starting at `from`, at the given level.
std::size_t piece_end(std::string_view s, std::size_t from, Level level) {
  std::size_t i = from;
  while (i < s.size()) {
    if (at_crlf(s, i)) return i + 2;  // CR LF ends every piece and is never split
    const std::size_t width = text::char_width(s, i);
    if (level == Level::Character) return i + width;
    if (level == Level::Sentence && is_sentence_end(s, i, width)) {
      // A run of end marks ("？！") and a line break right after stay with their sentence.
      i += width;
      while (i < s.size() && !at_crlf(s, i) && is_sentence_end(s, i, text::char_width(s, i))) {
        i += text::char_width(s, i);
      }
      return at_crlf(s, i) ? i + 2 : i;
    }
    i += width;
  }
  return i;
}

class PartFiller {
 public:
  PartFiller(std::string_view article, long max_chars) : article_(article), max_chars_(max_chars) {}

  // Puts the bytes [from, to) into parts: into the current one if they fit, else into a new
  // one if they fit there, else piece by piece at the next finer level.
  void place(std::size_t from, std::size_t to, Level level) {
    const long chars = text::char_count(article_.substr(from, to - from));
    if (part_chars_ + chars <= max_chars_ || (part_chars_ == 0 && level == Level::Character)) {
      extend(to, chars);
      return;
    }
    close();
    if (chars <= max_chars_) {
      extend(to, chars);
      return;
    }
    const Level finer = level == Level::Paragraph ? Level::Sentence : Level::Character;
    for (std::size_t at = from; at < to;) {
      const std::size_t end = std::min(piece_end(article_, at, finer), to);
      place(at, end, finer);
      at = end;
    }
  }

  std::vector<std::string> finish() {
    close();
    return std::move(parts_);
  }

 private:
  void extend(std::size_t to, long chars) {
    part_end_ = to;
    part_chars_ += chars;
  }
  void close() {
    if (part_end_ > part_start_) parts_.emplace_back(article_.substr(part_start_, part_end_ - part_start_));
    part_start_ = part_end_;
    part_chars_ = 0;
  }

  std::string_view article_;
  long max_chars_;
  std::vector<std::string> parts_;
  std::size_t part_start_ = 0;
  std::size_t part_end_ = 0;
  long part_chars_ = 0;
};

}  // namespace

std::vector<std::string> split_article(const std::string& article, long max_chars) {
  PartFiller filler(article, std::max(max_chars, 1L));
  for (std::size_t at = 0; at < article.size();) {
    const std::size_t end = piece_end(article, at, Level::Paragraph);
    filler.place(at, end, Level::Paragraph);
    at = end;
  }
  return filler.finish();
}

}  // namespace workspace
