// 200 sequential requests to the reference service through web_request, against the same
// requests made by a bare libcurl loop on one reused handle (the floor). Prints requests per
// second for both, their ratio, and how many TCP connections the service accepted.
#include <httplib.h>
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/support/figure_line.h"
#include "bench/web/request_rates.h"
#include "reference_service.h"
#include "web/web_request.h"

namespace {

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
  const bench::ServiceFigures on_service = bench::measure_reference_service(service);
  QuickServer quick;
  const bench::Rates quick_rates = bench::compare(quick.url());
  bench::print_rates("in-process echo server with TCP_NODELAY (client cost visible):", quick_rates);
  const double fresh_ms = bench::fresh_connection_ms(quick.url());
  std::printf("  web_request on a new connection each time: %.2f ms per request\n", fresh_ms);

  std::printf("\n");
  bench::print_service_figures(on_service);
  bench::print_rate_figure("web_request, in-process echo server", quick_rates);
  bench::print_figure("web_request, new connection each time", fresh_ms, bench::kNoFloor, "ms/request", bench::no_goal());
  return 0;
}
