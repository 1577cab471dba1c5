// Windows only: the program's GBK text to and from the UTF-16 of the wide Windows calls,
// through the platform's own conversion of code page 936 (never the ANSI code page, which
// is not 936 on every machine).
#pragma once

#include <string>

namespace shell::windows {

std::wstring wide(const std::string& gbk);
std::string gbk(const std::wstring& wide);
std::string utf8(const std::wstring& wide);

}  // namespace shell::windows
