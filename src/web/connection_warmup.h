// Having a connection to the service ready before the writer asks for a rewrite. The service
// closes connections that sit idle (many after 5 to 75 s), and a new one costs two round
// trips (TCP, then TLS) before the request's own. So when the article box gets focus, or its
// first change after a quiet spell, a small request to the home page opens (or checks) a
// pooled connection in the background, and the press finds it ready.
#pragma once

#include <chrono>
#include <optional>

namespace web::service {

// After this long without an exchange, the connection is opened (or checked) again.
inline constexpr std::chrono::milliseconds kWarmUpAfterIdle{4000};

// When to warm up: the first time asked, then only once kWarmUpAfterIdle has gone by since
// the last exchange (a warm-up counts).
class WarmUpSchedule {
 public:
  using Clock = std::chrono::steady_clock;
  bool due(Clock::time_point now) const { return !last_ || now - *last_ >= kWarmUpAfterIdle; }
  void exchanged(Clock::time_point now) { last_ = now; }

 private:
  std::optional<Clock::time_point> last_;
};

// A HEAD request to the service's home page through the connection pool, leaving its
// connection there for the next call; true when the service answered. Blocks: call it off
// the UI thread.
bool warm_up_connection();

}  // namespace web::service
