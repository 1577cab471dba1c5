// Conversions between the client's GBK text, UTF-8 and UTF-16, and the character count.
// All pure functions, safe on any thread. "The ANSI code page" is always code page 936
// here, never the machine's locale.
#pragma once

#include <string>
#include <string_view>

namespace text {

constexpr int kCodePageGbk = 936;
constexpr int kCodePageUtf8 = 65001;

// True when no byte has its high bit set: the text reads the same in both code pages.
bool is_ascii(std::string_view bytes);

// Decodes bytes (up to the first zero byte) in the code page into UTF-16 code units.
std::u16string multibyte_to_wide(std::string_view bytes, int code_page = kCodePageUtf8);
// Encodes UTF-16 (up to the first zero unit) in the code page; unmappable characters -> "?".
std::string wide_to_multibyte(std::u16string_view wide, int code_page = kCodePageGbk);

std::string utf8_to_gbk(std::string_view utf8);
std::string gbk_to_utf8(std::string_view gbk);

// GBK text of a UTF-8 source literal: gbk("请输入账号").
inline std::string gbk(std::string_view utf8_literal) { return utf8_to_gbk(utf8_literal); }

// Reads the bytes as UTF-16LE and converts them to GBK.
std::string utf16le_to_text(std::string_view bytes);

// Number of UTF-16 code units of the GBK text once decoded.
long char_count(std::string_view gbk_text);

}  // namespace text
