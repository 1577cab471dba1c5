// Which certificate authorities a TLS connection trusts: the system's, plus the extra one
// built into the program (test and demo builds), one file per platform.
#pragma once

#include <curl/curl.h>

namespace web::http {

void trust_system_and_built_in_cas(CURL* easy);

}  // namespace web::http
