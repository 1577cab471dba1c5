// Which addresses the updater will fetch a program file from.
#pragma once

#include <string_view>

namespace updater {

// True for "http://" or "https://" (the scheme in any case) followed by at least one more
// character; every other scheme, and a bare scheme, is refused before any request.
bool is_http_url(std::string_view url);

}  // namespace updater
