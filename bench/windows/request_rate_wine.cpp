// web_request against the reference service, beside a bare libcurl loop on one reused handle,
// in the Windows build under Wine (the service itself runs on the host, as in the Windows
// tests). The in-process echo server of the Linux benchmark has no Windows build.
#include <cstdio>

#include "bench/web/request_rates.h"
#include "reference_service.h"
#include "web/web_request.h"

int main() {
  web::ensure_http_initialised();
  testsupport::ReferenceService service;
  const bench::ServiceFigures on_service = bench::measure_reference_service(service);
  std::printf("\n");
  bench::print_service_figures(on_service);
  return 0;
}
