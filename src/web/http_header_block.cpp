/*
 * Builds and takes apart request header text: defaults are appended to the caller's block as CR LF
 * lines, a block is split into name and value pairs, and cookie pairs are gathered from reply
 * headers.
 */
#include "web/http_header_block.h"

#include "shell/text.h"
#include "web/web_request.h"

namespace web::http {

namespace {
constexpr const char* kCrLf = "\r\n";
}

const char* method_name(int method) {
  static constexpr const char* kNames[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  // A bad number falls back to index 0, so it never reads past the table.
  if (method < 0 || method > 7) method = 0;
  return kNames[method];
}

std::string complete_header_block(const std::string& block, const std::string& url, int method) {
  std::string h = block;
  // An empty block starts with Accept and no CR LF, so it never begins with an empty line.
  if (h.empty()) {
    h = "Accept: */*";
  } else if (!text::contains(h, "Accept:")) {
    h += kCrLf;
    h += "Accept: */*";
  }
  if (!text::contains(h, "Referer:")) {
    h += kCrLf;
    h += "Referer: " + url;
  }
  if (!text::contains(h, "Accept-Language:")) {
    h += kCrLf;
    h += "Accept-Language: zh-cn";
  }
  if (!text::contains(h, "User-Agent:")) {
    h += kCrLf;
    h += "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
  }
  if (method == 1) {
    // Respelling a lowercase "content-type" first lets the check below find it, so no second line
    // is added.
    if (text::contains(h, "content-type")) h = text::replace_all(h, "content-type", "Content-Type");
    if (!text::contains(h, "Content-Type:")) {
      h += kCrLf;
      h += "Content-Type: application/x-www-form-urlencoded";
    }
  }
  return h;
}

std::vector<std::pair<std::string, std::string>> header_lines(const std::string& block) {
  std::vector<std::string> lines;
  if (!text::contains(block, kCrLf)) {
    lines.push_back(block);
  } else {
    for (auto& line : text::split(block, kCrLf))
      if (!line.empty()) lines.push_back(std::move(line));
  }
  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto& line : lines) {
    std::string name = header_name(line);
    if (name.empty()) continue;
    headers.emplace_back(std::move(name), header_value(line));
  }
  return headers;
}

std::string gather_reply_cookies(const std::string& reply_headers) {
  static constexpr std::string_view kMarker = "Set-Cookie:";
  std::string cookies;
  for (const auto& line : text::split(reply_headers, kCrLf)) {
    if (text_before(line, ": ") != "Set-Cookie") continue;
    std::string value;
    if (!text::contains(line, ";")) {
      value = text::trim(text::replace_all(line, kMarker, "", /*ignore_case=*/true));
    } else {
      const long marker = text::find(line, kMarker);
      const long from = marker + static_cast<long>(kMarker.size());  // 1-based start of the pair
      const long semicolon = text::find(line, ";", from);
      if (marker == -1 || semicolon == -1) continue;
      // For "Set-Cookie: a=1; path=/", marker is 1, from is 12 and the semicolon is at 16, so
      // substr(11, 4) gives " a=1", trimmed to "a=1".
      value = text::trim(std::string_view(line).substr(static_cast<size_t>(from - 1), static_cast<size_t>(semicolon - from)));
    }
    cookies += value;
    cookies += "; ";
  }
  // Drops the "; " after the last pair.
  if (!cookies.empty()) cookies.resize(cookies.size() - 2);
  return cookies;
}

}  // namespace web::http
