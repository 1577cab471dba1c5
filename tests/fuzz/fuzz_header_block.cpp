// The header text of a request and of a reply. Any bytes must come through completing a
// request's header block, splitting it into headers and gathering a reply's cookies
// without a crash; the completed block keeps the caller's lines and gains each default
// header it lacked; every header read is made of the block's own bytes; the cookies
// gathered from well-formed Set-Cookie lines (built here from the input) are exactly their
// first name=value pairs in order; and merging the gathered cookies into the caller's
// string leaves the caller's string equal to the result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "shell/text.h"
#include "web/cookie_merge.h"
#include "web/http_header_block.h"

namespace {

using fuzz::require;
using fuzz::parts_of;

void check_completed_block(const std::string& block, const std::string& url, int method) {
  const std::string completed = web::http::complete_header_block(block, url, method);
  require(completed.size() >= block.size());
  if (method != 1) require(block.empty() || completed.compare(0, block.size(), block) == 0);
  for (const char* name : {"Accept:", "Referer:", "Accept-Language:", "User-Agent:"}) {
    require(text::contains(completed, name));
  }
  if (method == 1) require(text::contains(completed, "Content-Type:"));
}

void check_header_lines(const std::string& block) {
  const auto headers = web::http::header_lines(block);
  require(headers.size() <= block.size() + 1);
  for (const auto& [name, value] : headers) {
    require(!name.empty());
    require(block.find(name) != std::string::npos);
    require(block.find(value) != std::string::npos);
  }
}

// Set-Cookie lines with plain name=value pairs taken from the input's lines, among other
// headers; the gathered text must be those pairs joined by "; ".
void check_well_formed_cookies(std::string_view source) {
  std::string headers = "HTTP/1.1 200 OK\r\n";
  std::string expected;
  size_t line_number = 0;
  while (!source.empty() && line_number < 64) {
    const size_t end = source.find('\n');
    const std::string_view line = source.substr(0, end);
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    std::string pair;
    for (const char c : line) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '=' || c == '_' ||
          c == '.' || c == '-') {
        pair.push_back(c);
      }
    }
    ++line_number;
    if (pair.empty()) {
      headers += "X-Line: " + std::to_string(line_number) + "\r\n";
      continue;
    }
    headers += "Set-Cookie: " + pair + (line_number % 2 == 0 ? "; Path=/; HttpOnly" : "") + "\r\n";
    if (!expected.empty()) expected += "; ";
    expected += pair;
  }
  headers += "\r\n";
  require(web::http::gather_reply_cookies(headers) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int method = static_cast<int>(data[0] % 10) - 1;  // -1 .. 8: out-of-range numbers too
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string> parts = parts_of(input, 4);
  const std::string& block = parts[0];
  const std::string& url = parts[1];
  const std::string& reply_headers = parts[2];
  std::string old_cookies = parts[3];

  require(web::http::method_name(method) != nullptr);
  check_completed_block(block, url, method);
  check_header_lines(block);
  check_header_lines(reply_headers);

  std::string gathered = web::http::gather_reply_cookies(reply_headers);
  require(gathered.size() <= reply_headers.size());
  const std::string merged = web::merge_cookie_strings(old_cookies, gathered);
  require(old_cookies == merged);

  check_well_formed_cookies(reply_headers);
  return 0;
}
