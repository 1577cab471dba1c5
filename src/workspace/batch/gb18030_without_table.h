// GB18030 where the platform's conversion has no table for it (Wine lacks code page 54936):
// its one- and two-byte sequences are GBK's (code page 936), and its four-byte sequences for
// characters beyond the Basic Multilingual Plane follow a formula. A four-byte sequence for a
// character inside the BMP needs the standard's own table, so such text is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace workspace::batch {

// The text of well-formed GB18030 bytes; nothing when they hold a four-byte sequence for a
// character inside the BMP, or one past U+10FFFF.
std::optional<std::u16string> gb18030_to_utf16_without_table(std::string_view bytes);

// The GB18030 bytes of `text`: characters beyond the BMP by the formula, the others as GBK
// ("?" for a character GBK lacks).
std::string utf16_to_gb18030_without_table(std::u16string_view text);

}  // namespace workspace::batch
