#include "web/curl_easy.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>
#include <string_view>

#include "build_constants.h"
#include "web/system_ca_store.h"
#include "web/web_request.h"

namespace web {

void ensure_http_initialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace web

namespace web::http {
namespace {

// ---- Trusted CAs: the system's and the extra one built in ----------------------------------
// Built once per process and handed to every new TLS connection, so that a reconnect does
// not parse the system's CA bundle again (libcurl would, for each connection).

void add_extra_ca_certificates(X509_STORE* store) {
  const std::string_view pem = build_constants::extra_ca_pem;
  if (pem.find("-----BEGIN") == std::string_view::npos) return;
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, cert);
    X509_free(cert);
  }
  BIO_free(bio);
}

X509_STORE* trusted_store() {
  static X509_STORE* store = [] {
    X509_STORE* s = X509_STORE_new();
    if (s) {
      add_system_ca_certificates(s);
      add_extra_ca_certificates(s);
    }
    ERR_clear_error();  // the end of the PEM text, or a certificate twice, is not a failure
    return s;
  }();
  return store;
}

CURLcode use_trusted_store(CURL*, void* ssl_ctx, void*) {
  X509_STORE* store = trusted_store();
  if (!store) return CURLE_SSL_CACERT_BADFILE;
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), store);
  return CURLE_OK;
}

}  // namespace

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
  // libcurl loads no CA file itself; the context gets the shared store instead.
  curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, use_trusted_store);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_ms);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.total_ms);
  if (limits.stall_s > 0) {
    // Below one byte a second for the whole period: nothing has moved.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.stall_s);
  }
}

}  // namespace web::http
