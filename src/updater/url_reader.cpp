#include "updater/url_reader.h"

#include <curl/curl.h>

#include <memory>

#include "web/web_request.h"

namespace updater {
namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

size_t append_body(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// The probe only needs to know that the address answers: stop at the first body bytes.
size_t stop_at_body(char*, size_t, size_t, void*) { return 0; }

std::string without_fragment(const std::string& url) { return url.substr(0, url.find('#')); }

// Gives up when no byte arrives for `timeout_s` seconds, however long the whole read takes.
void set_phase_limits(CURL* handle, int timeout_s) {
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout_s));
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeout_s));
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
}

}  // namespace

UrlReadResult read_url(const std::string& url, int timeout_s) {
  web::ensure_http_initialised();
  UrlReadResult result;
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) return result;
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const char* line : {"Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache"}) {
    headers.reset(curl_slist_append(headers.release(), line));
  }
  const std::string target = without_fragment(url);
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, target.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &result.body);
  set_phase_limits(h, timeout_s);
  const CURLcode code = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  result.opened = result.status != 0;
  if (code != CURLE_OK) result.body.clear();  // a failed read gives an empty body
  return result;
}

bool probe_connectivity(const std::string& url, int timeout_s) {
  web::ensure_http_initialised();
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) return false;
  const std::string target = without_fragment(url);
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, target.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_USERAGENT, "test");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, stop_at_body);
  set_phase_limits(h, timeout_s);
  curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return status != 0;
}

}  // namespace updater
