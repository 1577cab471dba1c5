// The set-up every libcurl exchange of the client shares: web_request's transport, the
// updater's manifest and probe reads, and the update download. One place decides the
// protocols, the certificate check and its trusted CAs, the time limits and signal-free
// name resolution, so no exchange can differ from the others by an oversight.
#pragma once

#include "web/curl_library.h"

#include <memory>
#include <string>

namespace web::http {

// A new easy handle (the library initialised first), or null.
CURL* new_easy_handle();

struct EasyHandleCleanup {
  void operator()(CURL* easy) const { curl::easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleCleanup>;

// Request header lines for CURLOPT_HTTPHEADER, freed with the list.
class HeaderList {
 public:
  HeaderList() = default;
  ~HeaderList() { curl::slist_free_all(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  // False when the line could not be added (out of memory); the list stays as it was.
  bool add(const std::string& line);
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

struct TimeLimits {
  long connect_ms = 0;  // how long connecting may take; 0: libcurl's own limit
  long stall_s = 0;     // gives up when no byte moves for this long; 0: never
  long total_ms = 0;    // the whole exchange may take at most this long; 0: no limit
};

// Sets what every exchange shares on a fresh or reset handle: http and https only (for
// redirects too), the peer's certificate and host name checked against the system's CAs and
// the extra CA built into the client, no signals (safe on any thread), and the time limits.
void set_up_easy_handle(CURL* easy, const TimeLimits& limits);

}  // namespace web::http
