#include "web/trusted_cas.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string_view>

#include "build_constants.h"
#include "web/curl_library.h"
#include "web/system_ca_store.h"

namespace web::http {
namespace {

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
  curl::library()->ssl_ctx_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), store);
  return CURLE_OK;
}

}  // namespace

void trust_system_and_built_in_cas(CURL* easy) {
  // libcurl loads no CA file itself; the context gets the shared store instead.
  curl::easy_setopt(easy, CURLOPT_CAINFO, nullptr);
  curl::easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  curl::easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, use_trusted_store);
}

}  // namespace web::http
