/*
 * On Windows, where libcurl is linked into the program, the first call builds a static table of
 * the linked functions and runs libcurl's global initialisation once; every later call returns the
 * same pointer.
 */
#include "web/curl_library.h"

namespace web::curl {

// Linked into the program: the table points at it, initialised once.
const Library* library() {
  static const Library* const table = [] {
    static const Library linked{&::curl_easy_init,   &::curl_easy_setopt,     &::curl_easy_perform,
                                &::curl_easy_getinfo, &::curl_easy_reset,      &::curl_easy_cleanup,
                                &::curl_slist_append, &::curl_slist_free_all,  &::curl_share_init,
                                &::curl_share_setopt, &::curl_url,             &::curl_url_set,
                                &::curl_url_get,      &::curl_url_cleanup,     &::curl_free};
    // A failed initialisation is stored too, so every call then returns null.
    return ::curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK ? &linked : nullptr;
  }();
  return table;
}

}  // namespace web::curl
