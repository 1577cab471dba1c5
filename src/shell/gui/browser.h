// Opens a web address in the user's default browser (QDesktopServices, so tests can
// capture it with QDesktopServices::setUrlHandler).
#pragma once

#include <string>

namespace shell {

void open_in_browser(const std::string& url);

}  // namespace shell
