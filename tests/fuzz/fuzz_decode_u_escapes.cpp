// decode_u_escapes on arbitrary reply text: its one-pass shortcut for ASCII replies agrees
// with the general step-by-step route, it always returns GBK text without zero bytes that
// converts to UTF-8 and back unchanged, and text with nothing to decode comes back as it
// went in. The round trip is checked only for results without 0x80 and 0xFF:
// code page 936 reads those as one-byte characters while the text convention steps over
// them as lead bytes, so the final replacements may pair them differently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "shell/code_pages.h"
#include "shell/text.h"
#include "web/codec_escapes.h"
#include "web/codecs.h"

namespace {

using fuzz::require;

bool nothing_to_decode(std::string_view s) {
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F || c == '\\' || c == '%' || c == '{' || c == '\'') return false;
  }
  return !s.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = text::bytes_to_text(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string decoded = web::decode_u_escapes(input);
  require(decoded == web::decode_u_escapes_general(input));
  require(decoded.find('\0') == std::string::npos);
  if (decoded.find_first_of("\x80\xFF") == std::string::npos) {
    require(text::utf8_to_gbk(text::gbk_to_utf8(decoded)) == decoded);
  }
  if (nothing_to_decode(input)) require(decoded == input);
  require(text::char_count(decoded) <= static_cast<long>(decoded.size()));
  return 0;
}
