/*
 * Reads a text file's bytes into UTF-16 with the encoding and line-break style found, and writes
 * text back out in a given format. decode_text_file settles the encoding from a byte order mark
 * first, then refuses bytes with a zero, then weighs uchardet's guess against two checks of byte
 * structure, valid_utf8 and valid_gb18030. GB18030 decoding and encoding fall back to the
 * table-free converter when the platform's code page 54936 conversion fails. encode_text_file
 * applies the recorded line breaks and byte order mark, so a file written in the format it was
 * read in keeps its form.
 */
#include "workspace/batch/text_file_format.h"

#include <array>
#include <optional>

#include "shell/code_pages.h"
#include "shell/codec_converter.h"
#include "workspace/batch/encoding_detector.h"
#include "workspace/batch/gb18030_without_table.h"

namespace workspace::batch {
namespace {

constexpr int kCodePageGb18030 = 54936;

unsigned char byte_at(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// Input shorter than the mark never matches.
bool starts_with_bytes(std::string_view bytes, std::initializer_list<unsigned char> mark) {
  if (bytes.size() < mark.size()) return false;
  std::size_t i = 0;
  for (const unsigned char b : mark) {
    if (byte_at(bytes, i++) != b) return false;
  }
  return true;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = byte_at(bytes, i);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    // E0 needs A0 or more (no overlong three-byte forms), ED allows at most 9F (no surrogates), F0
    // needs 90 or more (no overlong four-byte forms), and F4 allows at most 8F (nothing past
    // U+10FFFF).
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // C0 and C1 are left out since they only begin overlong two-byte forms; 80 to BF and F5 to FF
    // are refused as leads.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // A sequence cut off by the end of the bytes is refused.
    if (i + length > bytes.size()) return false;
    const unsigned char second = byte_at(bytes, i + 1);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      const unsigned char next = byte_at(bytes, i + k);
      if (next < 0x80 || next > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

// GB18030's byte structure: one byte 00-7F, two bytes 81-FE 40-7E|80-FE, or four bytes
// 81-FE 30-39 81-FE 30-39.
bool valid_gb18030(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = byte_at(bytes, i);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // 80 and FF never lead a sequence, and a lead in the last byte has no second byte.
    if (lead == 0x80 || lead == 0xFF || i + 1 >= bytes.size()) return false;
    const unsigned char second = byte_at(bytes, i + 1);
    if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE)) {
      i += 2;
      continue;
    }
    // A second byte of 30 to 39 marks four bytes; any other second byte is refused.
    if (second < 0x30 || second > 0x39 || i + 3 >= bytes.size()) return false;
    const unsigned char third = byte_at(bytes, i + 2);
    const unsigned char fourth = byte_at(bytes, i + 3);
    if (third < 0x81 || third > 0xFE || fourth < 0x30 || fourth > 0x39) return false;
    i += 4;
  }
  return true;
}

// ASCII bytes are valid UTF-8 too, so either name leads to UTF-8.
bool names_utf8(const std::string& charset) { return charset == "UTF-8" || charset == "ASCII"; }
bool names_chinese(const std::string& charset) {
  return charset == "GB18030" || charset == "GBK" || charset == "GB2312" || charset == "EUC-CN";
}

std::u16string utf16_from(std::string_view bytes, bool big_endian) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // A trailing odd byte is ignored; decode_text_file refuses odd lengths before calling this.
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const unsigned first = byte_at(bytes, at), second = byte_at(bytes, at + 1);
    // Bytes 41 00 read little-endian give U+0041.
    text.push_back(static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first));
  }
  return text;
}

void append_utf16(std::string& out, std::u16string_view text, bool big_endian) {
  out.reserve(out.size() + text.size() * 2);
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out.push_back(big_endian ? high : low);
    out.push_back(big_endian ? low : high);
  }
}

// Only the first break decides: "a\r\nb\nc" gives CrLf.
LineBreaks first_line_break_style(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n') return LineBreaks::Lf;
    if (text[i] == u'\r') return i + 1 < text.size() && text[i + 1] == u'\n' ? LineBreaks::CrLf : LineBreaks::Cr;
  }
  return LineBreaks::CrLf;  // a text without a break gets the Windows writer's default
}

DecodedTextFile refused(std::string_view reason_utf8) {
  DecodedTextFile file;
  file.failure = std::string(reason_utf8);
  return file;
}

DecodedTextFile read_as(TextEncoding encoding, std::u16string text) {
  DecodedTextFile file;
  file.readable = true;
  file.format.encoding = encoding;
  file.format.line_breaks = first_line_break_style(text);
  file.text = std::move(text);
  return file;
}

std::u16string decode_utf8(std::string_view bytes) {
  std::u16string text;
  text::codec::decode(bytes, text::kCodePageUtf8, text);
  return text;
}

// The platform's table where it has one; else GBK plus the formula of the four-byte range.
std::optional<std::u16string> decode_gb18030(std::string_view bytes) {
  std::u16string text;
  // The platform's table is tried first.
  if (text::codec::decode(bytes, kCodePageGb18030, text)) return text;
  return gb18030_to_utf16_without_table(bytes);
}

DecodedTextFile read_gb18030(std::string_view bytes) {
  std::optional<std::u16string> text = decode_gb18030(bytes);
  if (!text) return refused("文件中有此系统无法读取的 GB18030 四字节字符");
  return read_as(TextEncoding::Gb18030, std::move(*text));
}

}  // namespace

std::string encoding_name(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf8WithBom: return "UTF-8 BOM";
    case TextEncoding::Utf16LeWithBom: return "UTF-16 LE";
    case TextEncoding::Utf16BeWithBom: return "UTF-16 BE";
    case TextEncoding::Gb18030: return "GB18030";
  }
  return {};
}

DecodedTextFile decode_text_file(std::string_view bytes) {
  // An empty file reads as empty UTF-8; prepare_file later refuses it as empty.
  if (bytes.empty()) return read_as(TextEncoding::Utf8, {});
  if (starts_with_bytes(bytes, {0xEF, 0xBB, 0xBF})) {
    const std::string_view rest = bytes.substr(3);
    // A zero byte is refused even inside valid UTF-8.
    if (!valid_utf8(rest) || rest.find('\0') != std::string_view::npos)
      return refused("文件标明为 UTF-8，但内容不是有效的 UTF-8 文本");
    return read_as(TextEncoding::Utf8WithBom, decode_utf8(rest));
  }
  const bool little = starts_with_bytes(bytes, {0xFF, 0xFE}), big = starts_with_bytes(bytes, {0xFE, 0xFF});
  if (little || big) {
    // Odd-length UTF-16 is refused.
    if (bytes.size() % 2 != 0) return refused("文件标明为 UTF-16，但长度不是偶数字节");
    return read_as(little ? TextEncoding::Utf16LeWithBom : TextEncoding::Utf16BeWithBom,
                   utf16_from(bytes.substr(2), big));
  }
  // Checked only after the UTF-16 marks, since UTF-16 text is full of zero bytes.
  if (bytes.find('\0') != std::string_view::npos) return refused("不是文本文件（含有零字节）");

  // The detector first; its guess must hold for the bytes. Short Chinese texts are often
  // named after a neighbouring code page, so bytes that read in one of ours still do.
  const std::string charset = detected_charset(bytes);
  const bool utf8 = valid_utf8(bytes);
  // A detector name holds only when the bytes pass the matching check; failing that, UTF-8
  // structure wins over GB18030, so bytes valid as both but named after another code page read as
  // UTF-8.
  if (names_utf8(charset) && utf8) return read_as(TextEncoding::Utf8, decode_utf8(bytes));
  const bool gb18030 = valid_gb18030(bytes);
  if (names_chinese(charset) && gb18030) return read_gb18030(bytes);
  if (utf8) return read_as(TextEncoding::Utf8, decode_utf8(bytes));
  if (gb18030) return read_gb18030(bytes);
  return refused("无法识别文件的编码（不是 UTF-8、UTF-16 或 GBK/GB18030 文本）");
}

std::u16string with_line_breaks(std::u16string_view text, LineBreaks style) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  // Each CR, LF or CR LF becomes one break of the given style: "a\r\nb\rc" with Lf gives
  // "a\nb\nc".
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit != u'\r' && unit != u'\n') {
      out.push_back(unit);
      continue;
    }
    if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    // CrLf writes both units, Lf only LF, Cr only CR.
    if (style != LineBreaks::Lf) out.push_back(u'\r');
    if (style != LineBreaks::Cr) out.push_back(u'\n');
  }
  return out;
}

std::string encode_text_file(std::u16string_view text, const TextFileFormat& format) {
  const std::u16string lines = with_line_breaks(text, format.line_breaks);
  std::string out;
  switch (format.encoding) {
    case TextEncoding::Utf8WithBom:
      // The mark is set first, then the UTF-8 case encodes the text into the same string.
      out = "\xEF\xBB\xBF";
      [[fallthrough]];
    case TextEncoding::Utf8:
      text::codec::encode(lines, text::kCodePageUtf8, out);
      break;
    case TextEncoding::Utf16LeWithBom:
      out = "\xFF\xFE";
      append_utf16(out, lines, false);
      break;
    case TextEncoding::Utf16BeWithBom:
      out = "\xFE\xFF";
      append_utf16(out, lines, true);
      break;
    case TextEncoding::Gb18030:
      // The platform's table first; when that fails, the whole output is rebuilt by the table-free
      // converter.
      if (!text::codec::encode(lines, kCodePageGb18030, out)) out = utf16_to_gb18030_without_table(lines);
      break;
  }
  return out;
}

}  // namespace workspace::batch
