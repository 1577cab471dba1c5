// The platform's conversion. Decoding takes no flags (invalid bytes become what the platform
// makes of them). Encoding into a code page other than UTF-8 asks for no "best fit": by
// default Windows writes a look-alike for some characters the code page lacks ("x²" would go
// out as "x2", a soft hyphen as "-"), which changes a writer's text without a trace; every
// character the code page cannot hold becomes its default character, "?", instead.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <climits>

#include "shell/codec_converter.h"

namespace text::codec {
namespace {

bool fits_int(std::size_t n) { return n <= static_cast<std::size_t>(INT_MAX); }

}  // namespace

bool decode(std::string_view bytes, int code_page, std::u16string& out) {
  if (!IsValidCodePage(static_cast<UINT>(code_page))) return false;
  if (bytes.empty()) return true;
  if (!fits_int(bytes.size())) return false;
  const UINT cp = static_cast<UINT>(code_page);
  const int in_size = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(cp, 0, bytes.data(), in_size, nullptr, 0);
  if (needed <= 0) return false;
  const std::size_t base = out.size();
  out.resize(base + static_cast<std::size_t>(needed));
  const int written =
      MultiByteToWideChar(cp, 0, bytes.data(), in_size, reinterpret_cast<wchar_t*>(out.data() + base), needed);
  out.resize(base + static_cast<std::size_t>(written > 0 ? written : 0));
  return written > 0;
}

bool encode(std::u16string_view wide, int code_page, std::string& out) {
  if (!IsValidCodePage(static_cast<UINT>(code_page))) return false;
  if (wide.empty()) return true;
  if (!fits_int(wide.size())) return false;
  const UINT cp = static_cast<UINT>(code_page);
  const auto* in = reinterpret_cast<const wchar_t*>(wide.data());
  const int in_size = static_cast<int>(wide.size());
  const DWORD flags = cp == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int needed = WideCharToMultiByte(cp, flags, in, in_size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return false;
  const std::size_t base = out.size();
  out.resize(base + static_cast<std::size_t>(needed));
  const int written = WideCharToMultiByte(cp, flags, in, in_size, out.data() + base, needed, nullptr, nullptr);
  out.resize(base + static_cast<std::size_t>(written > 0 ? written : 0));
  return written > 0;
}

}  // namespace text::codec
