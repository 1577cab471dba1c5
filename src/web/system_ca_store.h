// The system's trusted CAs for the client's TLS connections, added to a store the cheap way:
// through the hashed certificate folder (c_rehash layout), where OpenSSL reads one file
// when a chain needs that issuer. Loading the whole bundle file parses every certificate
// (about 150, over 20 ms with OpenSSL 3) before the first connection can go out, which sat
// on the start-up's first request. A bundle is still loaded when the folder holds no hashed
// certificates, or when SSL_CERT_FILE names another file than the system's own bundle, so
// no system trusts less than before.
#pragma once

#include <openssl/x509.h>

#include <string>

namespace web::http {

// Adds the system CAs as above. The folder and file are OpenSSL's defaults, or those named
// by SSL_CERT_DIR and SSL_CERT_FILE.
void add_system_ca_certificates(X509_STORE* store);

// Whether `folder` holds at least one certificate under a subject-hash name ("1a2b3c4d.0").
bool has_hashed_certificates(const std::string& folder);

}  // namespace web::http
