// Faults that tests arm on a path: the next request(s) to it stall, are answered slowly (the
// work done, points charged, at once; the reply N s later), break off mid-reply, answer a
// server error (500 or another status) or answer a body that is not JSON.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>

namespace refsvc {

enum class FaultMode { kStall, kSlow, kBreak, kStatus500, kGarbage };

bool parse_fault_mode(const std::string& text, FaultMode& mode);

class Faults {
 public:
  // `path` is matched against the request path, or against path and query when it holds "?".
  // `status` is the status of kStatus500 (500 when 0).
  // The first `skip` matching requests pass unharmed.
  void arm(const std::string& path, FaultMode mode, int seconds, int count, int status = 0, int skip = 0);
  void clear();
  // Runs a fault armed for this request, if any. Returns true when the reply is complete
  // (the route must not run); a stall returns false after its wait so the route answers late.
  bool apply(const httplib::Request& req, httplib::Response& res);
  // After the route has answered: a slow fault holds the finished reply back.
  void delay_reply(const httplib::Request& req);

 private:
  struct Armed {
    FaultMode mode;
    int seconds;
    int remaining;
    int status;
    int skip;
  };
  std::mutex mutex_;
  std::map<std::string, Armed> armed_;
  std::map<const httplib::Request*, int> slow_;  // requests whose reply waits, and how long
};

}  // namespace refsvc
