// The request-rate comparison shared by the Linux and the Windows benchmark: web_request
// against a bare libcurl loop on one reused handle (the floor), in rounds, for one URL.
#pragma once

#include <string>

namespace testsupport {
class ReferenceService;
}

namespace bench {

inline constexpr int kRequests = 200;
inline constexpr int kRounds = 9;

// Other work on a shared machine only ever slows a round down, so the fastest round is the
// steadiest figure; the median is printed beside it.
struct Rates {
  double ours;
  double floor;
  double ours_median;
  double floor_median;
};

// Requests per second of kRequests sequential calls, after one warming call.
double web_request_run(const std::string& url);
// kRounds rounds of the floor and of web_request, taking turns.
Rates compare(const std::string& url);
// Each call on a new caller-owned handle: a new connection every time (the TLS session is
// resumed from the shared cache), as after the server has closed an idle connection.
double fresh_connection_ms(const std::string& url);

// The rates as console text, and as the figure line of `measure`.
void print_rates(const char* server, const Rates& r);
void print_rate_figure(const char* measure, const Rates& r);

// Against the reference service's echo: how many TCP connections the first kRequests + 1
// calls open, and the rates (printed as text as they are measured).
struct ServiceFigures {
  long connections;
  Rates rates;
};
ServiceFigures measure_reference_service(testsupport::ReferenceService& service);
// Their figure lines.
void print_service_figures(const ServiceFigures& figures);

}  // namespace bench
