// Schannel checks certificates against the Windows store. When the program carries an extra
// CA, libcurl is given that CA together with every root of the store (Schannel takes one
// list or the other, not both), gathered once per process.
#include "web/trusted_cas.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <string_view>

#include "build_constants.h"
#include "web/curl_library.h"

namespace web::http {
namespace {

std::string pem_of(const CERT_CONTEXT* cert) {
  DWORD size = 0;
  const DWORD flags = CRYPT_STRING_BASE64HEADER;
  if (!CryptBinaryToStringA(cert->pbCertEncoded, cert->cbCertEncoded, flags, nullptr, &size) || size == 0) return {};
  std::string pem(size, '\0');
  if (!CryptBinaryToStringA(cert->pbCertEncoded, cert->cbCertEncoded, flags, pem.data(), &size)) return {};
  pem.resize(size);
  return pem;
}

std::string system_roots_pem() {
  std::string all;
  const HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  if (store == nullptr) return all;
  for (const CERT_CONTEXT* cert = CertEnumCertificatesInStore(store, nullptr); cert != nullptr;
       cert = CertEnumCertificatesInStore(store, cert)) {
    all += pem_of(cert);
  }
  CertCloseStore(store, 0);
  return all;
}

const std::string& system_and_built_in_pem() {
  static const std::string pem = system_roots_pem() + "\n" + std::string(build_constants::extra_ca_pem);
  return pem;
}

}  // namespace

void trust_system_and_built_in_cas(CURL* easy) {
  if (std::string_view(build_constants::extra_ca_pem).find("-----BEGIN") == std::string_view::npos) return;
  const std::string& pem = system_and_built_in_pem();
  curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_NOCOPY};
  curl::easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
}

}  // namespace web::http
