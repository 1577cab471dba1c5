// The captcha picture: four digits drawn with a built-in bitmap font on a 96x32 PNG,
// with noise lines and dots, readable by a person.
#pragma once

#include <string>

namespace refsvc {

inline constexpr int kCaptchaWidth = 96;
inline constexpr int kCaptchaHeight = 32;

// PNG bytes showing the digits of `code` (digits only; other characters are skipped).
std::string captcha_png(const std::string& code);

}  // namespace refsvc
