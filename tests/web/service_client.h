// Shortcuts for the web tests that talk to the reference service: one-line requests and
// reading the request that the service echoes back.
#pragma once

#include <string>
#include <vector>

#include "shell/text.h"
#include "web/web_request.h"

namespace webtest {

struct Exchange {
  std::string body;
  std::string headers;
  std::string cookies;
  int status = -1;
};

inline Exchange fetch(const std::string& url, web::WebRequestOptions options = {}) {
  Exchange e;
  options.reply_headers = &e.headers;
  options.reply_cookies = &e.cookies;
  options.status_code = &e.status;
  e.body = web::web_request(url, options);
  return e;
}

// The header lines of an echoed request, in wire order, without the request line.
inline std::vector<std::string> echoed_header_lines(const std::string& echo) {
  const long end = text::find(echo, "\r\n\r\n");
  std::vector<std::string> lines = text::split(echo.substr(0, end == -1 ? echo.size() : end - 1), "\r\n");
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

inline std::string echoed_request_line(const std::string& echo) { return echo.substr(0, echo.find("\r\n")); }

inline std::string echoed_body(const std::string& echo) {
  const auto end = echo.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : echo.substr(end + 4);
}

// Value of the named header in an echoed request, or "(absent)".
inline std::string echoed_header(const std::string& echo, const std::string& name) {
  for (const auto& line : echoed_header_lines(echo))
    if (text::ascii_lower(web::header_name(line)) == text::ascii_lower(name)) return web::header_value(line);
  return "(absent)";
}

}  // namespace webtest
