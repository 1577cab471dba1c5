// 200 sequential requests to the reference service through web_request, against the same
// requests made by a bare libcurl loop on one reused handle (the floor). Prints requests per
// second for both, their ratio, and how many TCP connections the service accepted.
#include <curl/curl.h>
#include <httplib.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/figure_line.h"
#include "build_constants.h"
#include "reference_service.h"
#include "web/service_api.h"
#include "web/web_request.h"

namespace {

constexpr int kRequests = 200;
constexpr int kRounds = 9;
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
  // The same request on the wire as web_request sends, so that both read the same reply.
  curl_slist* headers = nullptr;
  for (const std::string& line : {std::string("Accept: */*"), "Referer: " + url, std::string("Accept-Language: zh-cn"),
                                 std::string("User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)")})
    headers = curl_slist_append(headers, line.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_perform(easy);  // warm: connect once
  const auto start = Clock::now();
  int ok = 0;
  for (int i = 0; i < kRequests; ++i) ok += curl_easy_perform(easy) == CURLE_OK;
  const double elapsed = seconds_since(start);
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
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

// Each call on a new caller-owned handle: a new connection every time (the TLS session is
// resumed from the shared cache), as after the server has closed an idle connection.
double fresh_connection_ms(const std::string& url) {
  constexpr int kCalls = 40;
  const auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i) {
    web::RequestHandle handle;
    web::WebRequestOptions options;
    options.reuse_request = &handle;
    web::web_request(url, options);
  }
  return seconds_since(start) * 1000 / kCalls;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Other work on a shared machine only ever slows a round down, so the fastest round is the
// steadiest figure; the median is printed beside it.
struct Rates {
  double ours;
  double floor;
  double ours_median;
  double floor_median;
};

Rates compare(const std::string& url) {
  std::vector<double> ours, floor;
  for (int round = 0; round < kRounds; ++round) {
    floor.push_back(floor_run(url));
    ours.push_back(web_request_run(url));
  }
  return {*std::max_element(ours.begin(), ours.end()), *std::max_element(floor.begin(), floor.end()), median(ours),
          median(floor)};
}

// The figure of one server: time per request from the median rounds, beside the floor's.
void print_figure(const char* measure, const Rates& r) {
  bench::print_figure(measure, 1000.0 / r.ours_median, 1000.0 / r.floor_median, "ms/request", bench::goal_ratio_at_most(1.2),
                      "floor: bare libcurl on one reused handle; medians of the rounds");
}

void print(const char* server, const Rates& r) {
  std::printf("%s\n", server);
  std::printf("  web_request:                    %8.0f requests/s (best of %d rounds of %d; median %.0f)\n", r.ours,
              kRounds, kRequests, r.ours_median);
  std::printf("  bare libcurl, one handle:       %8.0f requests/s (median %.0f)\n", r.floor, r.floor_median);
  std::printf("  floor / web_request time ratio: %8.3f (goal: at most 1.2; medians: %.3f)\n", r.floor / r.ours,
              r.floor_median / r.ours_median);
}

// The same echo on an in-process cpp-httplib server with Nagle's algorithm off, so that the
// client's own cost is not hidden behind the delayed-ACK wait of a split reply.
class QuickServer {
 public:
  QuickServer()
      : server_((testsupport::ReferenceService::keys_dir() + "/server.pem").c_str(),
                (testsupport::ReferenceService::keys_dir() + "/server.key").c_str()) {
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_max_count(1 << 30);  // one connection for the whole run, like the service
    server_.Get("/__test/echo", [](const httplib::Request& req, httplib::Response& res) {
      std::string head = req.method + " " + req.target + " " + req.version;
      for (const auto& [name, value] : req.headers) head += "\r\n" + name + ": " + value;
      res.set_content(head + "\r\n\r\n", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~QuickServer() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/__test/echo"; }

 private:
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace

// Client and servers on one core: on an idle multi-core machine every loopback round trip
// otherwise pays for waking another core, more or less depending on where the threads land,
// which swamps the client's own cost that this benchmark is after.
void pin_to_one_core() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
    std::printf("pinned to CPU %d (the reference service inherits it)\n", cpu);
    return;
  }
}

int main() {
  pin_to_one_core();
  web::ensure_http_initialised();
  testsupport::ReferenceService service;
  web::service::override_origin_for_testing(service.origin());
  const std::string url = web::service::url("/__test/echo");

  const long before = service.connection_count();
  web_request_run(url);
  const long after = service.connection_count();
  std::printf("TCP connections opened by the first %d web_request calls: %ld (goal: 1)\n", kRequests + 1,
              after - before);

  const Rates service_rates = compare(url);
  print("reference service (GET /__test/echo over loopback HTTPS):", service_rates);
  QuickServer quick;
  const Rates quick_rates = compare(quick.url());
  print("in-process echo server with TCP_NODELAY (client cost visible):", quick_rates);
  const double fresh_ms = fresh_connection_ms(quick.url());
  std::printf("  web_request on a new connection each time: %.2f ms per request\n", fresh_ms);

  std::printf("\n");
  print_figure("web_request, reference service", service_rates);
  print_figure("web_request, in-process echo server", quick_rates);
  bench::print_figure("web_request, TCP connections for 201 calls", static_cast<double>(after - before), bench::kNoFloor,
                      "connections", bench::goal_value_at_most(1));
  bench::print_figure("web_request, new connection each time", fresh_ms, bench::kNoFloor, "ms/request", bench::no_goal());
  return 0;
}
