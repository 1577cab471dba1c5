/*
 * Holds faults that tests arm per path and runs them around request handling. arm stores an entry
 * keyed by path. apply runs before routing and either finishes the reply itself or lets the route
 * run. delay_reply runs after routing and holds back a slow reply. One mutex guards both the armed
 * map and the map of pending slow replies, which apply fills and delay_reply drains for the same
 * request address.
 */
#include "faults.h"

#include <chrono>
#include <thread>

namespace refsvc {

bool parse_fault_mode(const std::string& text, FaultMode& mode) {
  if (text == "stall") mode = FaultMode::kStall;
  else if (text == "slow") mode = FaultMode::kSlow;
  else if (text == "break") mode = FaultMode::kBreak;
  else if (text == "status500") mode = FaultMode::kStatus500;
  else if (text == "garbage") mode = FaultMode::kGarbage;
  else return false;
  return true;
}

void Faults::arm(const std::string& path, FaultMode mode, int seconds, int count, int status, int skip) {
  std::lock_guard lock(mutex_);
  // Arguments are clamped: a count below 1 becomes 1, a non-positive status becomes 500 and a
  // negative skip becomes 0. Arming the same path again replaces the earlier entry and its
  // counters.
  armed_[path] = Armed{mode, seconds, count < 1 ? 1 : count, status > 0 ? status : 500, skip < 0 ? 0 : skip};
}

void Faults::delay_reply(const httplib::Request& req) {
  int seconds = 0;
  {
    std::lock_guard lock(mutex_);
    auto it = slow_.find(&req);
    if (it == slow_.end()) return;
    seconds = it->second;
    slow_.erase(it);
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

void Faults::clear() {
  std::lock_guard lock(mutex_);
  armed_.clear();
}

bool Faults::apply(const httplib::Request& req, httplib::Response& res) {
  Armed fault{};
  {
    std::lock_guard lock(mutex_);
    auto it = armed_.find(req.target);
    // The full target (path plus query) is tried first, so an entry armed with "?" wins over one
    // armed on the bare path.
    if (it == armed_.end()) it = armed_.find(req.path);
    if (it == armed_.end()) return false;
    if (it->second.skip > 0) {
      --it->second.skip;
      return false;
    }
    fault = it->second;
    // Example: with count 2, the fault fires on the next two matching requests after the skipped
    // ones; the entry is erased when remaining reaches 0.
    if (--it->second.remaining <= 0) armed_.erase(it);
  }
  // A fault answers before any handler has read the request's body; the connection is closed
  // after it so the unread body is never taken for the next request.
  if (fault.mode != FaultMode::kStall && fault.mode != FaultMode::kSlow) res.set_header("Connection", "close");
  switch (fault.mode) {
    case FaultMode::kStall:
      std::this_thread::sleep_for(std::chrono::seconds(fault.seconds));
      return false;
    case FaultMode::kSlow: {
      std::lock_guard lock(mutex_);
      // delay_reply looks up this same request address after the route has answered, removes it
      // and then sleeps for the stored seconds.
      slow_[&req] = fault.seconds;
      return false;
    }
    case FaultMode::kStatus500:
      res.status = fault.status;
      res.set_content("Internal Server Error", "text/plain");
      return true;
    case FaultMode::kGarbage:
      res.set_content("<html><body>502 Bad Gateway</body></html>\n", "application/json; charset=utf-8");
      return true;
    case FaultMode::kBreak: {
      // Announce a body, send a part of it, then drop the connection.
      constexpr std::size_t kAnnounced = 4096;
      res.set_content_provider(kAnnounced, "application/json; charset=utf-8",
                               [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // The provider is called again with the offset past the part
                                 // already written; returning false there ends the reply well
                                 // short of the 4096 announced bytes.
                                 if (offset > 0) return false;
                                 static const char part[] = "{\"code\":0,\"msg\":\"";
                                 sink.write(part, sizeof part - 1);
                                 return true;
                               });
      return true;
    }
  }
  return false;
}

}  // namespace refsvc
