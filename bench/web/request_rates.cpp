/*
 * Measures one URL two ways and compares them: web_request in a timed loop, and a bare libcurl
 * easy handle reused for the same GET, which is the floor. compare alternates the two over kRounds
 * rounds and keeps both the fastest and the median rate of each. measure_reference_service first
 * points the service API at the reference service and counts the TCP connections one web_request
 * run opens, then runs compare. The print functions turn those figures into console text and
 * figure lines.
 */
#include "bench/web/request_rates.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/figure_line.h"
#include "bench/support/median.h"
#include "build_constants.h"
#include "reference_service.h"
#include "web/service_api.h"
#include "web/web_request.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// CURL_BLOB_COPY makes libcurl keep its own copy of the PEM, so the blob can be a local in
// floor_run; the const_cast only fits curl_blob's non-const data field.
curl_blob extra_ca() {
  return curl_blob{const_cast<char*>(build_constants::extra_ca_pem),
                   std::char_traits<char>::length(build_constants::extra_ca_pem), CURL_BLOB_COPY};
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Returning the full size*count tells libcurl every byte was taken; any smaller value would end
// the transfer with a write error.
size_t discard(char*, size_t size, size_t count, void* sink) {
  *static_cast<size_t*>(sink) += size * count;
  return size * count;
}

// The floor: one easy handle, set up once, performing the same GET again and again.
double floor_run(const std::string& url) {
  CURL* easy = curl_easy_init();
  size_t received = 0;
  curl_blob ca = extra_ca();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &ca);
  // An empty proxy string turns off any proxy taken from the environment.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
  // The same request on the wire as web_request sends, so that both read the same reply.
  curl_slist* headers = nullptr;
  for (const std::string& line : {std::string("Accept: */*"), "Referer: " + url, std::string("Accept-Language: zh-cn"),
                                 std::string("User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)")})
    headers = curl_slist_append(headers, line.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  // The first perform opens the connection and does the TLS handshake outside the timed loop.
  curl_easy_perform(easy);  // warm: connect once
  const auto start = Clock::now();
  int ok = 0;
  // Failed requests still count in the elapsed time, so the rate is always over all kRequests.
  for (int i = 0; i < kRequests; ++i) ok += curl_easy_perform(easy) == CURLE_OK;
  const double elapsed = seconds_since(start);
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
  if (ok != kRequests) std::fprintf(stderr, "floor: %d of %d requests failed\n", kRequests - ok, kRequests);
  // For example, 200 requests in 0.5 s give 400 requests/s.
  return kRequests / elapsed;
}

}  // namespace

double web_request_run(const std::string& url) {
  // This warming call makes the total kRequests + 1 calls, which is the 201 that
  // measure_reference_service reports.
  web::web_request(url);  // warm: the pooled handle connects once
  const auto start = Clock::now();
  int ok = 0;
  for (int i = 0; i < kRequests; ++i) {
    int status = 0;
    web::WebRequestOptions options;
    options.status_code = &status;
    web::web_request(url, options);
    // A request counts as ok only when status 200 came back.
    ok += status == 200;
  }
  const double elapsed = seconds_since(start);
  if (ok != kRequests) std::fprintf(stderr, "web_request: %d of %d requests failed\n", kRequests - ok, kRequests);
  return kRequests / elapsed;
}

double fresh_connection_ms(const std::string& url) {
  constexpr int kCalls = 40;
  const auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i) {
    web::RequestHandle handle;
    web::WebRequestOptions options;
    options.reuse_request = &handle;
    // A new caller-owned handle on each pass means a new connection each call; 40 calls in 0.2 s
    // give 5 ms per request.
    web::web_request(url, options);
  }
  return seconds_since(start) * 1000 / kCalls;
}

Rates compare(const std::string& url) {
  std::vector<double> ours, floor;
  // The floor and ours alternate inside each round, so a slow spell on the machine falls on both.
  for (int round = 0; round < kRounds; ++round) {
    floor.push_back(floor_run(url));
    ours.push_back(web_request_run(url));
  }
  // The best rate is the largest, since other work only lowers a rate; the order follows Rates:
  // ours, floor, then the medians.
  return {*std::max_element(ours.begin(), ours.end()), *std::max_element(floor.begin(), floor.end()), bench::median(ours),
          bench::median(floor)};
}

// The figure of one server: time per request from the median rounds, beside the floor's.
void print_rate_figure(const char* measure, const Rates& r) {
  // Rates become times per request: a median of 2000 requests/s is 0.5 ms/request.
  print_figure(measure, 1000.0 / r.ours_median, 1000.0 / r.floor_median, "ms/request", goal_ratio_at_most(1.2),
               "floor: bare libcurl on one reused handle; medians of the rounds");
}

void print_rates(const char* server, const Rates& r) {
  std::printf("%s\n", server);
  std::printf("  web_request:                    %8.0f requests/s (best of %d rounds of %d; median %.0f)\n", r.ours,
              kRounds, kRequests, r.ours_median);
  std::printf("  bare libcurl, one handle:       %8.0f requests/s (median %.0f)\n", r.floor, r.floor_median);
  // The floor/ours rate ratio equals the ours/floor time ratio: floor 2400, ours 2000 gives 1.2.
  std::printf("  floor / web_request time ratio: %8.3f (goal: at most 1.2; medians: %.3f)\n", r.floor / r.ours,
              r.floor_median / r.ours_median);
}

ServiceFigures measure_reference_service(testsupport::ReferenceService& service) {
  web::service::override_origin_for_testing(service.origin());
  const std::string url = web::service::url("/__test/echo");
  const long before = service.connection_count();
  web_request_run(url);
  const long connections = service.connection_count() - before;
  std::printf("TCP connections opened by the first %d web_request calls: %ld (goal: 1)\n", kRequests + 1, connections);
  const Rates rates = compare(url);
  print_rates("reference service (GET /__test/echo over loopback HTTPS):", rates);
  return {connections, rates};
}

void print_service_figures(const ServiceFigures& figures) {
  print_rate_figure("web_request, reference service", figures.rates);
  // The 201 in this name is kRequests + 1 with kRequests at 200.
  print_figure("web_request, TCP connections for 201 calls", static_cast<double>(figures.connections), kNoFloor,
               "connections", goal_value_at_most(1));
}

}  // namespace bench
