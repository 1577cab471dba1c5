// 200 sequential requests to the reference service through web_request, against the same
// requests made by a bare libcurl loop on one reused handle (the floor). Prints requests per
// second for both, their ratio, and how many TCP connections the service accepted.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "build_constants.h"
#include "reference_service.h"
#include "web/service_api.h"
#include "web/web_request.h"

namespace {

constexpr int kRequests = 200;
constexpr int kRounds = 5;
using Clock = std::chrono::steady_clock;

curl_blob extra_ca() {
  return curl_blob{const_cast<char*>(build_constants::extra_ca_pem),
                   std::char_traits<char>::length(build_constants::extra_ca_pem), CURL_BLOB_COPY};
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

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
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
  curl_easy_perform(easy);  // warm: connect once
  const auto start = Clock::now();
  int ok = 0;
  for (int i = 0; i < kRequests; ++i) ok += curl_easy_perform(easy) == CURLE_OK;
  const double elapsed = seconds_since(start);
  curl_easy_cleanup(easy);
  if (ok != kRequests) std::fprintf(stderr, "floor: %d of %d requests failed\n", kRequests - ok, kRequests);
  return kRequests / elapsed;
}

double web_request_run(const std::string& url) {
  web::web_request(url);  // warm: the pooled handle connects once
  const auto start = Clock::now();
  int ok = 0;
  for (int i = 0; i < kRequests; ++i) {
    int status = 0;
    web::WebRequestOptions options;
    options.status_code = &status;
    web::web_request(url, options);
    ok += status == 200;
  }
  const double elapsed = seconds_since(start);
  if (ok != kRequests) std::fprintf(stderr, "web_request: %d of %d requests failed\n", kRequests - ok, kRequests);
  return kRequests / elapsed;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  web::ensure_http_initialised();
  testsupport::ReferenceService service;
  web::service::override_origin_for_testing(service.origin());
  const std::string url = web::service::url("/__test/echo");

  const long before = service.connection_count();
  const double first = web_request_run(url);
  const long after = service.connection_count();

  std::vector<double> ours{first}, floor;
  for (int round = 0; round < kRounds; ++round) {
    floor.push_back(floor_run(url));
    if (round > 0) ours.push_back(web_request_run(url));
  }
  const double ours_rate = median(ours), floor_rate = median(floor);
  std::printf("requests per round:            %d (GET %s, HTTPS over loopback)\n", kRequests, "/__test/echo");
  std::printf("web_request:                   %.0f requests/s (median of %zu rounds)\n", ours_rate, ours.size());
  std::printf("bare libcurl, one handle:      %.0f requests/s (median of %zu rounds)\n", floor_rate, floor.size());
  std::printf("floor / web_request time ratio: %.3f (goal: at most 1.2)\n", floor_rate / ours_rate);
  std::printf("TCP connections opened by the first %d web_request calls: %ld (goal: 1)\n", kRequests + 1,
              after - before);
  return 0;
}
