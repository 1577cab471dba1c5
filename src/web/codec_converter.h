// Per-thread ICU converters by Windows code-page number. ICU converters are not safe to
// share between threads, and opening one costs far more than a short conversion, so each
// thread keeps its own, opened on first use.
#pragma once

#include <string>
#include <string_view>

namespace web::codec {

// Decodes `bytes` (all of them, zero bytes included) into UTF-16, appending to `out`.
// Returns false when the code page has no converter here.
bool decode(std::string_view bytes, int code_page, std::u16string& out);

// Encodes UTF-16 (all of it) in the code page; unmappable characters become "?".
bool encode(std::u16string_view wide, int code_page, std::string& out);

}  // namespace web::codec
