// Conversion between a Windows code page (by number) and UTF-16. On Windows the platform's
// own conversion does it (codec_converter_win.cpp); elsewhere ICU's converter for the same
// code page (codec_converter_posix.cpp), made to substitute "?" exactly where Windows does.
#pragma once

#include <string>
#include <string_view>

namespace text::codec {

// Decodes `bytes` (all of them, zero bytes included) into UTF-16, appending to `out`.
// Returns false when the code page has no converter here.
bool decode(std::string_view bytes, int code_page, std::u16string& out);

// Encodes UTF-16 (all of it) in the code page; unmappable characters become "?".
bool encode(std::u16string_view wide, int code_page, std::string& out);

}  // namespace text::codec
