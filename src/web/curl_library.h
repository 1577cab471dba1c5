// libcurl, reached through one table of its entry points. On Linux the library is loaded on
// its first use, by whichever thread first needs the network (the login captcha's worker at
// start-up): libcurl brings the TLS library and a dozen others with it, and loading them at
// program start would delay the first window by several milliseconds. On Windows libcurl is
// linked into the program and the table simply points at it.
//
// Call sites use the functions below in place of libcurl's own names. Those that make
// something (a handle, a list, a URL) return null or an error when the library could not be
// loaded; the rest take something made earlier, so the library is there.
#pragma once

#include <curl/curl.h>

#include <utility>

#ifndef _WIN32
#include <openssl/ssl.h>
#endif

namespace web::curl {

struct Library {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_share_init) share_init;
  decltype(&::curl_share_setopt) share_setopt;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_free) free;
#ifndef _WIN32
  // From the TLS library under libcurl (OpenSSL): gives a connection the client's CAs.
  decltype(&::SSL_CTX_set1_cert_store) ssl_ctx_set1_cert_store;
#endif
};

// The table, with curl_global_init done once; null when the library cannot be loaded (the
// reason is written to the program log once). Safe from any thread.
const Library* library();

namespace detail {
// For functions taking something only a loaded library could have made.
inline const Library& loaded() { return *library(); }
}  // namespace detail

inline CURL* easy_init() { return library() ? library()->easy_init() : nullptr; }
template <typename Value>
CURLcode easy_setopt(CURL* easy, CURLoption option, Value value) {
  return detail::loaded().easy_setopt(easy, option, value);
}
inline CURLcode easy_perform(CURL* easy) { return detail::loaded().easy_perform(easy); }
template <typename Out>
CURLcode easy_getinfo(CURL* easy, CURLINFO info, Out out) {
  return detail::loaded().easy_getinfo(easy, info, out);
}
inline void easy_reset(CURL* easy) { detail::loaded().easy_reset(easy); }
inline void easy_cleanup(CURL* easy) {
  if (easy) detail::loaded().easy_cleanup(easy);
}
inline curl_slist* slist_append(curl_slist* list, const char* line) {
  return library() ? library()->slist_append(list, line) : nullptr;
}
inline void slist_free_all(curl_slist* list) {
  if (list) detail::loaded().slist_free_all(list);
}
inline CURLSH* share_init() { return library() ? library()->share_init() : nullptr; }
template <typename Value>
CURLSHcode share_setopt(CURLSH* share, CURLSHoption option, Value value) {
  return detail::loaded().share_setopt(share, option, value);
}
inline CURLU* url() { return library() ? library()->url() : nullptr; }
inline CURLUcode url_set(CURLU* u, CURLUPart part, const char* text, unsigned int flags) {
  return detail::loaded().url_set(u, part, text, flags);
}
inline CURLUcode url_get(CURLU* u, CURLUPart part, char** text, unsigned int flags) {
  return detail::loaded().url_get(u, part, text, flags);
}
inline void url_cleanup(CURLU* u) {
  if (u) detail::loaded().url_cleanup(u);
}
inline void free(void* p) {
  if (p) detail::loaded().free(p);
}

}  // namespace web::curl
