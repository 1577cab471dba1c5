// Faults that tests arm on a path: the next request(s) to it stall, break off mid-reply,
// answer 500 or answer a body that is not JSON.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>

namespace refsvc {

enum class FaultMode { kStall, kBreak, kStatus500, kGarbage };

bool parse_fault_mode(const std::string& text, FaultMode& mode);

class Faults {
 public:
  // `path` is matched against the request path, or against path and query when it holds "?".
  void arm(const std::string& path, FaultMode mode, int seconds, int count);
  void clear();
  // Runs a fault armed for this request, if any. Returns true when the reply is complete
  // (the route must not run); a stall returns false after its wait so the route answers late.
  bool apply(const httplib::Request& req, httplib::Response& res);

 private:
  struct Armed {
    FaultMode mode;
    int seconds;
    int remaining;
  };
  std::mutex mutex_;
  std::map<std::string, Armed> armed_;
};

}  // namespace refsvc
