#include "updater/url_reader.h"

#include "web/curl_easy.h"

namespace updater {
namespace {

struct CappedBody {
  std::string bytes;
  std::size_t max_bytes;
};

// Refusing the bytes past the cap ends the read at once, however much the server would send.
size_t append_body(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<CappedBody*>(target);
  if (body->bytes.size() + size * count > body->max_bytes) return 0;
  body->bytes.append(data, size * count);
  return size * count;
}

// The probe only needs to know that the address answers: stop at the first body bytes.
size_t stop_at_body(char*, size_t, size_t, void*) { return 0; }

std::string without_fragment(const std::string& url) { return url.substr(0, url.find('#')); }

// Each phase gives up after `timeout_s` seconds: connecting, then the wait for the next byte,
// however long the whole read takes.
web::http::TimeLimits phase_limits(int timeout_s) { return {static_cast<long>(timeout_s) * 1000, timeout_s, 0}; }

}  // namespace

UrlReadResult read_url(const std::string& url, int timeout_s, std::size_t max_bytes) {
  UrlReadResult result;
  web::http::EasyHandle handle(web::http::new_easy_handle());
  if (!handle) return result;
  web::http::HeaderList headers;
  for (const char* line : {"Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache"}) headers.add(line);
  const std::string target = without_fragment(url);
  CURL* h = handle.get();
  web::http::TimeLimits limits = phase_limits(timeout_s);
  limits.total_ms = 2 * limits.connect_ms;
  web::http::set_up_easy_handle(h, limits);
  web::curl::easy_setopt(h, CURLOPT_URL, target.c_str());
  web::curl::easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  web::curl::easy_setopt(h, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  web::curl::easy_setopt(h, CURLOPT_NOPROXY, "*");
  web::curl::easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  CappedBody body{{}, max_bytes};
  web::curl::easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
  web::curl::easy_setopt(h, CURLOPT_WRITEDATA, &body);
  const CURLcode code = web::curl::easy_perform(h);
  result.body = std::move(body.bytes);
  web::curl::easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  result.opened = result.status != 0;
  if (code != CURLE_OK) result.body.clear();  // a failed read gives an empty body
  return result;
}

bool probe_connectivity(const std::string& url, int timeout_s) {
  web::http::EasyHandle handle(web::http::new_easy_handle());
  if (!handle) return false;
  const std::string target = without_fragment(url);
  CURL* h = handle.get();
  web::http::set_up_easy_handle(h, phase_limits(timeout_s));
  web::curl::easy_setopt(h, CURLOPT_URL, target.c_str());
  web::curl::easy_setopt(h, CURLOPT_USERAGENT, "test");
  web::curl::easy_setopt(h, CURLOPT_WRITEFUNCTION, stop_at_body);
  web::curl::easy_perform(h);
  long status = 0;
  web::curl::easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return status != 0;
}

}  // namespace updater
