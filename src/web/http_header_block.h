// Pure pieces of a web request: the method table, completing the caller's header block,
// splitting it into the headers that go out, and gathering the cookies a reply set.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace web::http {

// Method name for a method number; numbers outside 0..7 count as 0 ("GET").
const char* method_name(int method);

// The caller's header block with the default Accept, Referer, Accept-Language, User-Agent
// and, for POST (method 1), Content-Type lines appended where missing.
std::string complete_header_block(const std::string& block, const std::string& url, int method);

// Name and value of every line of the block that names a header, in order. A block
// without CR LF is one line; otherwise empty lines are skipped.
std::vector<std::pair<std::string, std::string>> header_lines(const std::string& block);

// The first name=value pair of every "Set-Cookie: " line of a reply's header text, in
// header order, joined by "; ".
std::string gather_reply_cookies(const std::string& reply_headers);

}  // namespace web::http
