/*
 * Accepts only addresses opened by an http or https scheme, in any letter case.
 */
#include "updater/http_url.h"

#include "shell/text.h"

namespace updater {
namespace {

bool has_scheme(std::string_view url, std::string_view scheme) {
  // Strictly longer, so a bare scheme fails.
  return url.size() > scheme.size() && text::ascii_lower(url.substr(0, scheme.size())) == scheme;
}

}  // namespace

bool is_http_url(std::string_view url) { return has_scheme(url, "http://") || has_scheme(url, "https://"); }

}  // namespace updater
