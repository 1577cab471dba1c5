#include "web/curl_library.h"

#include <dlfcn.h>

#include <string>

#include "shell/program_log.h"

namespace web::curl {

namespace {

// The library's ABI name; the same for every libcurl since 7.16 (2006).
constexpr const char* kLibraryFile = "libcurl.so.4";

template <typename Function>
bool find(void* handle, const char* name, Function& into, std::string& missing) {
  into = reinterpret_cast<Function>(::dlsym(handle, name));
  if (!into) missing += std::string(missing.empty() ? "" : ", ") + name;
  return into != nullptr;
}

const Library* load() {
  // RTLD_LOCAL: nothing else in the process sees libcurl's names; the TLS library's entry
  // point is looked up through libcurl's own handle, which searches what libcurl brought.
  void* handle = ::dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    shell::log_warning("network", std::string("cannot load ") + kLibraryFile + ": " + (reason ? reason : "unknown"));
    return nullptr;
  }
  static Library table{};
  std::string missing;
  find(handle, "curl_easy_init", table.easy_init, missing);
  find(handle, "curl_easy_setopt", table.easy_setopt, missing);
  find(handle, "curl_easy_perform", table.easy_perform, missing);
  find(handle, "curl_easy_getinfo", table.easy_getinfo, missing);
  find(handle, "curl_easy_reset", table.easy_reset, missing);
  find(handle, "curl_easy_cleanup", table.easy_cleanup, missing);
  find(handle, "curl_slist_append", table.slist_append, missing);
  find(handle, "curl_slist_free_all", table.slist_free_all, missing);
  find(handle, "curl_share_init", table.share_init, missing);
  find(handle, "curl_share_setopt", table.share_setopt, missing);
  find(handle, "curl_url", table.url, missing);
  find(handle, "curl_url_set", table.url_set, missing);
  find(handle, "curl_url_get", table.url_get, missing);
  find(handle, "curl_url_cleanup", table.url_cleanup, missing);
  find(handle, "curl_free", table.free, missing);
  find(handle, "SSL_CTX_set1_cert_store", table.ssl_ctx_set1_cert_store, missing);
  decltype(&::curl_global_init) global_init = nullptr;
  find(handle, "curl_global_init", global_init, missing);
  if (!missing.empty()) {
    shell::log_warning("network", std::string(kLibraryFile) + " lacks " + missing);
    return nullptr;
  }
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    shell::log_warning("network", std::string(kLibraryFile) + " could not be initialised");
    return nullptr;
  }
  // The library stays loaded until the process ends: handles live in static pools.
  return &table;
}

}  // namespace

const Library* library() {
  static const Library* const table = load();
  return table;
}

}  // namespace web::curl
