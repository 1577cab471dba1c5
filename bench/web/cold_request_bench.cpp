// One request to the service over a link of 100 ms round trip (a delay proxy on loopback,
// started here): on a pooled connection (warm), after the service cut its idle connections
// (cold), and cold but with the connection opened ahead as the article box does when it
// gets focus (cold, warmed up). Floor: one round trip plus the service's own time (the same
// request on a pooled connection without the proxy). Goals: warm within 0.1 round trip of
// the floor, cold warmed-up within 0.3.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/delay_proxy.h"
#include "bench/support/figure_line.h"
#include "bench/support/median.h"
#include "reference_service.h"
#include "web/connection_warmup.h"
#include "web/service_api.h"
#include "web/web_request.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kRoundTrip{100};
constexpr int kRounds = 7;

// The press: one request to the service's home page; its time in ms, or -1 when it failed.
double timed_request() {
  int status = 0;
  web::WebRequestOptions options;
  options.status_code = &status;
  const auto start = Clock::now();
  web::web_request(web::service::home_page(), options);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return status == 200 ? ms : -1;
}

}  // namespace

int main() {
  testsupport::ReferenceService service;
  web::service::override_origin_for_testing(service.origin());
  std::vector<double> direct;
  timed_request();
  for (int i = 0; i < kRounds; ++i) direct.push_back(timed_request());

  testsupport::DelayProxy proxy(service.https_port(), kRoundTrip / 2);
  web::service::override_origin_for_testing("https://127.0.0.1:" + std::to_string(proxy.port()));
  std::vector<double> warm, cold, warmed_up;
  const auto idle_cut = [&] {
    proxy.cut_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the client sees the ends
  };
  for (int i = 0; i < kRounds; ++i) {
    timed_request();
    warm.push_back(timed_request());
    idle_cut();
    cold.push_back(timed_request());
    idle_cut();
    // Focus on the article box, then the writer pastes and presses half a second later.
    std::thread ahead([] { web::service::warm_up_connection(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    warmed_up.push_back(timed_request());
    ahead.join();
  }
  for (const auto* runs : {&direct, &warm, &cold, &warmed_up}) {
    if (std::find(runs->begin(), runs->end(), -1.0) != runs->end()) {
      std::fprintf(stderr, "a request failed\n");
      return 1;
    }
  }
  const double rtt = static_cast<double>(kRoundTrip.count());
  const double floor = rtt + bench::median(direct);
  std::printf("round trip %.0f ms; the service's own time %.2f ms; %d connections through the proxy\n", rtt,
              bench::median(direct), proxy.connections_made());
  std::printf("warm:              %.1f ms (%.2f round trips)\n", bench::median(warm), bench::median(warm) / rtt);
  std::printf("cold:              %.1f ms (%.2f round trips)\n", bench::median(cold), bench::median(cold) / rtt);
  std::printf("cold, warmed up:   %.1f ms (%.2f round trips)\n\n", bench::median(warmed_up), bench::median(warmed_up) / rtt);
  bench::print_figure("service request at 100 ms round trip, warm", bench::median(warm), floor, "ms",
                      bench::goal_excess_at_most(0.1 * rtt), "floor: one round trip + the service's time");
  bench::print_figure("service request at 100 ms round trip, cold, opened ahead", bench::median(warmed_up), floor, "ms",
                      bench::goal_excess_at_most(0.3 * rtt), "floor: one round trip + the service's time");
  bench::print_figure("service request at 100 ms round trip, cold, not opened ahead", bench::median(cold), floor, "ms",
                      bench::no_goal(), "floor: one round trip + the service's time");
  return 0;
}
