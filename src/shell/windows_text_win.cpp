/*
 * Converts between UTF-16 and GBK or UTF-8 with two calls per conversion: the first, with no
 * buffer, asks for the output length, and the second fills a string of exactly that size.
 */
#include "shell/windows_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace shell::windows {
namespace {

constexpr UINT kGbk = 936;

std::string narrow(const std::wstring& text, UINT code_page) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  // A failed size query gives empty text, the same result as empty input.
  if (needed <= 0) return {};
  // The length is passed explicitly, not as a terminated string, so no terminator is counted and
  // the string holds only the converted text.
  std::string out(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), size, out.data(), needed, nullptr, nullptr);
  return out;
}

}  // namespace

std::wstring wide(const std::string& gbk_text) {
  if (gbk_text.empty()) return {};
  const int size = static_cast<int>(gbk_text.size());
  const int needed = MultiByteToWideChar(kGbk, 0, gbk_text.data(), size, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring out(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(kGbk, 0, gbk_text.data(), size, out.data(), needed);
  return out;
}

std::string gbk(const std::wstring& wide_text) { return narrow(wide_text, kGbk); }

std::string utf8(const std::wstring& wide_text) { return narrow(wide_text, CP_UTF8); }

}  // namespace shell::windows
