// Writing a whole buffer to an open file, however the system splits the write (short
// writes, interrupted calls, the 4 GiB limit of one Windows call).
#pragma once

#include <string_view>

namespace shell {

#ifdef _WIN32
// `file` is a Windows HANDLE.
bool write_all(void* file, std::string_view bytes);
#else
bool write_all(int fd, std::string_view bytes);
#endif

}  // namespace shell
