/*
 * Builds the libcurl handles each exchange starts from. The library is loaded before any handle is
 * made, and one shared set of protocol, certificate and time settings is applied.
 */
#include "web/curl_easy.h"

#include "web/trusted_cas.h"
#include "web/web_request.h"

namespace web {

void ensure_http_initialised() { curl::library(); }

}  // namespace web

namespace web::http {

CURL* new_easy_handle() {
  ensure_http_initialised();
  return curl::easy_init();
}

bool HeaderList::add(const std::string& line) {
  curl_slist* grown = curl::slist_append(list_, line.c_str());
  // On failure list_ still holds the old list, so the destructor frees it.
  if (!grown) return false;
  list_ = grown;
  return true;
}

void set_up_easy_handle(CURL* easy, const TimeLimits& limits) {
  curl::easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl::easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl::easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl::easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl::easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  trust_system_and_built_in_cas(easy);
  curl::easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_ms);
  curl::easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.total_ms);
  // With stall_s zero the low-speed check stays unset, so a quiet transfer is limited only by
  // total_ms.
  if (limits.stall_s > 0) {
    // Below one byte a second for the whole period: nothing has moved.
    curl::easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl::easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.stall_s);
  }
}

}  // namespace web::http
