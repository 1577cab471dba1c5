#include "web/curl_easy.h"

#include <mutex>

#include "web/trusted_cas.h"
#include "web/web_request.h"

namespace web {

void ensure_http_initialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace web

namespace web::http {

CURL* new_easy_handle() {
  ensure_http_initialised();
  return curl_easy_init();
}

bool HeaderList::add(const std::string& line) {
  curl_slist* grown = curl_slist_append(list_, line.c_str());
  if (!grown) return false;
  list_ = grown;
  return true;
}

void set_up_easy_handle(CURL* easy, const TimeLimits& limits) {
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  trust_system_and_built_in_cas(easy);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_ms);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.total_ms);
  if (limits.stall_s > 0) {
    // Below one byte a second for the whole period: nothing has moved.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.stall_s);
  }
}

}  // namespace web::http
