// Text files as writers keep them: UTF-8 with or without a byte-order mark, UTF-16 in either
// byte order with its mark, or GBK/GB18030; with CR LF, LF or CR line breaks. A file is read
// into UTF-16 with what it takes to write a text back in the same form, so a file that comes
// back unchanged is the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace workspace::batch {

enum class TextEncoding { Utf8, Utf8WithBom, Utf16LeWithBom, Utf16BeWithBom, Gb18030 };
enum class LineBreaks { CrLf, Lf, Cr };

struct TextFileFormat {
  TextEncoding encoding = TextEncoding::Utf8;
  LineBreaks line_breaks = LineBreaks::CrLf;
  bool operator==(const TextFileFormat&) const = default;
};

struct DecodedTextFile {
  bool readable = false;
  std::string failure;  // UTF-8 as the queue keeps file states: why the text cannot be read; empty when readable
  TextFileFormat format;
  std::u16string text;  // as in the file, its line breaks unchanged, without the mark
};

// The encoding's name as the file list shows it ("UTF-8", "UTF-8 BOM", "UTF-16 LE", ...).
std::string encoding_name(TextEncoding encoding);

// Reads a file's bytes: the byte-order mark first, then the detector's guess, each checked
// against the bytes (a guess the bytes do not bear out is not taken). Bytes that are no text
// in any of the encodings above (a zero byte outside UTF-16, broken sequences) are refused
// with the reason. An empty file reads as empty UTF-8 text.
DecodedTextFile decode_text_file(std::string_view bytes);

// The bytes of `text` in `format`: every line break in it (CR LF, LF or CR) written in the
// format's style, the byte-order mark first where the encoding has one.
std::string encode_text_file(std::u16string_view text, const TextFileFormat& format);

// Every line break (CR LF, LF or CR) written as `style`.
std::u16string with_line_breaks(std::u16string_view text, LineBreaks style);

}  // namespace workspace::batch
