/*
 * Runs one-shot HTTP(S) requests through libcurl and supplies the helpers that tests need to drive
 * a web sign-in: merging cookies, percent-encoding and MD5 hex digests. fetch sets up libcurl once
 * per process, configures an easy handle from a FetchRequest, and collects body and header bytes
 * through one shared write callback. It then trims the headers to the final response and pulls the
 * Set-Cookie pairs out of them. merge_cookies folds those pairs into the next Cookie string.
 */
#include "http_fetch.h"

#include "reference_service.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <mutex>

namespace testsupport {
namespace {

// Serves as the write callback for both body and headers: appends size*n bytes to the std::string
// given as user data and returns that full count, since libcurl aborts the transfer when fewer
// bytes are reported taken.
std::size_t append(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

void global_init() {
  static std::once_flag once;
  // curl_global_init is not thread-safe, so call_once runs it exactly once even when tests fetch
  // from several threads.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Matches only lines that begin with exactly "Set-Cookie: " and keeps each value up to its first
// ';', so "Set-Cookie: sid=ab; Path=/" yields "sid=ab".
std::vector<std::string> gather_set_cookies(const std::string& headers) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < headers.size()) {
    std::size_t end = headers.find("\r\n", pos);
    if (end == std::string::npos) end = headers.size();
    std::string line = headers.substr(pos, end - pos);
    if (line.rfind("Set-Cookie: ", 0) == 0) {
      std::string value = line.substr(12);
      out.push_back(value.substr(0, value.find(';')));
    }
    // Steps over the CR LF; after the last line pos passes size() and the loop ends.
    pos = end + 2;
  }
  return out;
}

}  // namespace

FetchReply fetch(const FetchRequest& request) {
  global_init();
  FetchReply reply;
  CURL* curl = curl_easy_init();
  // A failed handle is reported as CURLE_FAILED_INIT with status 0 rather than thrown.
  if (!curl) {
    reply.curl_code = CURLE_FAILED_INIT;
    return reply;
  }
  curl_slist* headers = nullptr;
  for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  std::string ca = ReferenceService::ca_file();
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
  // Stops libcurl from using signals for timeouts, which is needed when requests run on several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.timeout_s);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  if (!request.cookie.empty()) curl_easy_setopt(curl, CURLOPT_COOKIE, request.cookie.c_str());
  if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (request.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The explicit size sends Content-Length: 0 for an empty body and lets the body hold NUL
    // bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
  } else if (request.method != "GET") {
    // Other methods, such as "PUT", only change the request verb; the body is not sent for them.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  reply.curl_code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  // The header list must live until the transfer ends, so it is freed only after
  // curl_easy_perform.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // With redirects followed the header text holds every response; keep the last one.
  std::size_t last = reply.headers.rfind("\r\n\r\nHTTP/");
  // Adding 4 skips the blank line, so "HTTP/1.1 302 ...\r\n\r\nHTTP/1.1 200 ..." becomes "HTTP/1.1
  // 200 ...".
  if (last != std::string::npos) reply.headers.erase(0, last + 4);
  reply.set_cookies = gather_set_cookies(reply.headers);
  return reply;
}

// New cookies come first, followed by old items whose names they lack, so "sid=a; x=1" merged with
// {"sid=b"} gives "sid=b; x=1". A name that repeats in the old string keeps only its first item.
std::string merge_cookies(const std::string& cookie_string, const std::vector<std::string>& set_cookies) {
  std::vector<std::string> items = set_cookies;
  auto name_of = [](const std::string& item) { return item.substr(0, item.find('=')); };
  std::size_t pos = 0;
  while (pos < cookie_string.size()) {
    std::size_t end = cookie_string.find(';', pos);
    if (end == std::string::npos) end = cookie_string.size();
    std::string item = cookie_string.substr(pos, end - pos);
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    bool named = false;
    for (const auto& n : items) named = named || name_of(n) == name_of(item);
    if (!item.empty() && !named) items.push_back(item);
    pos = end + 1;
  }
  std::string out;
  for (const auto& item : items) {
    // Drops any item ending in "=deleted", such as "sid=deleted", after the merge, so a deleted
    // cookie also removes the old value it replaced.
    if (item.size() >= 8 && item.compare(item.size() - 8, 8, "=deleted") == 0) continue;
    if (!out.empty()) out += "; ";
    out += item;
  }
  return out;
}

std::string percent_encode(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    // '_' and '~' are encoded too, so "a b+" becomes "a%20b%2B".
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Returns the digest as lowercase hex: 16 MD5 bytes give 32 characters.
std::string md5_hex(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

}  // namespace testsupport
