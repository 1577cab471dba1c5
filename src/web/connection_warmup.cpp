/*
 * Sends a HEAD request to the home page with the reply capped at 4096 bytes; true when any status
 * came back.
 */
#include "web/connection_warmup.h"

#include "web/service_api.h"
#include "web/web_request.h"

namespace web::service {

bool warm_up_connection() {
  WebRequestOptions options;
  options.method = HttpMethod::Head;
  int status = 0;
  options.status_code = &status;
  options.max_reply_bytes = 4096;
  web_request(home_page(), options);
  return status != 0;
}

}  // namespace web::service
