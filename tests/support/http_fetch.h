// Plain libcurl requests for tests and the service fixture: independent of the client's own
// web code, so a fault there cannot hide behind the fixture.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct FetchReply {
  long status = 0;          // 0 when no response arrived
  std::string headers;      // header text of the final response, CR LF lines
  std::string body;
  int curl_code = 0;        // CURLcode of the transfer
  std::vector<std::string> set_cookies;  // "name=value" of each Set-Cookie header, in order
};

struct FetchRequest {
  std::string method = "GET";
  std::string url;
  std::string body;                  // sent for POST (with its Content-Length, even when empty)
  std::string cookie;                // Cookie header; empty: none
  std::vector<std::string> headers;  // extra "Name: value" lines
  long timeout_s = 15;
  bool follow_redirects = false;
};

// HTTPS requests trust the local test CA. Never throws; failures show in curl_code/status.
FetchReply fetch(const FetchRequest& request);

// Folds the reply's cookies into a cookie string the way a browser-like client would:
// same name replaced, "=deleted" values dropped, "; " between items.
std::string merge_cookies(const std::string& cookie_string, const std::vector<std::string>& set_cookies);

// Percent-encodes every byte except A-Z a-z 0-9 - . (so "+" and "/" are encoded).
std::string percent_encode(const std::string& bytes);

std::string md5_hex(const std::string& bytes);

}  // namespace testsupport
