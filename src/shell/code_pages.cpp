/*
 * Converts text between GBK, UTF-8 and UTF-16 by decoding into UTF-16 and encoding back out. In
 * the two ASCII-compatible code pages, text with every unit below 0x80 is copied unit by unit, and
 * anything else goes through the codec converter. Multibyte and wide input is cut at its first
 * zero unit first. utf16le_to_text builds its UTF-16 units from byte pairs itself.
 */
#include "shell/code_pages.h"

#include <algorithm>

#include "shell/codec_converter.h"
#include "shell/cut_at_zero.h"
#include "shell/per_thread.h"

namespace text {
namespace {

// Both code pages the client uses agree with ASCII on 0x00-0x7F, which makes pure-ASCII
// text (most replies) cheap to convert without a converter.
bool ascii_compatible(int code_page) { return code_page == kCodePageGbk || code_page == kCodePageUtf8; }

void decode_into(std::string_view bytes, int code_page, std::u16string& out) {
  if (ascii_compatible(code_page) && is_ascii(bytes)) {
    const size_t base = out.size();
    // The shortcut widens each byte to one unit after what `out` already holds, so "ab" appends
    // u"ab".
    out.resize(base + bytes.size());
    char16_t* o = out.data() + base;
    for (size_t i = 0; i < bytes.size(); ++i) o[i] = static_cast<unsigned char>(bytes[i]);
    return;
  }
  codec::decode(bytes, code_page, out);
}

}  // namespace

bool is_ascii(std::string_view bytes) {
  unsigned char any_high = 0;
  // ORing every byte keeps the high bit if any byte had it, so one compare answers for the whole
  // text; empty text gives 0 and counts as ASCII.
  for (const char c : bytes) any_high |= static_cast<unsigned char>(c);
  return any_high < 0x80;
}

std::u16string multibyte_to_wide(std::string_view bytes, int code_page) {
  std::u16string out;
  decode_into(up_to_first_zero(bytes), code_page, out);
  return out;
}

std::string wide_to_multibyte(std::u16string_view wide, int code_page) {
  wide = up_to_first_zero(wide);
  std::string out;
  if (ascii_compatible(code_page) &&
      std::all_of(wide.begin(), wide.end(), [](char16_t u) { return u < 0x80; })) {
    out.assign(wide.begin(), wide.end());
    return out;
  }
  codec::encode(wide, code_page, out);
  return out;
}

std::string utf8_to_gbk(std::string_view utf8) {
  return wide_to_multibyte(multibyte_to_wide(utf8, kCodePageUtf8), kCodePageGbk);
}

std::string gbk_to_utf8(std::string_view gbk_text) {
  return wide_to_multibyte(multibyte_to_wide(gbk_text, kCodePageGbk), kCodePageUtf8);
}

std::string utf16le_to_text(std::string_view bytes) {
  size_t at = 0;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    at = 2;  // a byte-order mark is not part of the text
  std::u16string wide;
  wide.reserve((bytes.size() - at) / 2);
  // Each pair is read little-endian: bytes 0x41 0x00 give U+0041.
  for (; at + 1 < bytes.size(); at += 2) {  // an odd last byte is dropped
    wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                         (static_cast<unsigned char>(bytes[at + 1]) << 8)));
  }
  return wide_to_multibyte(wide, kCodePageGbk);
}

long char_count(std::string_view gbk_text) {
  gbk_text = up_to_first_zero(gbk_text);
  if (is_ascii(gbk_text)) return static_cast<long>(gbk_text.size());
  // Reused so counting on every keystroke allocates nothing.
  std::u16string& wide = shell::per_thread<std::u16string>();
  wide.clear();
  // A failed decode counts as zero characters, not as the byte length.
  if (!codec::decode(gbk_text, kCodePageGbk, wide)) return 0;
  return static_cast<long>(wide.size());
}

}  // namespace text
