// One copy of the program per user: the first copy holds a lock named after the program and
// listens; a later start finds the lock taken, asks the running copy to bring its window to
// the front, and ends. On Linux the lock is a file lock and the question goes through a local
// socket in the user's runtime folder; on Windows a named mutex of the user's session and a
// named pipe that only the same user may write to.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace shell {

// Held by the first copy for as long as it runs; dropping it stops the listener and frees
// the name for the next start.
class FirstInstance {
 public:
  virtual ~FirstInstance() = default;
};

struct InstanceClaim {
  std::unique_ptr<FirstInstance> first;  // set: this copy is the first one
  bool asked_running_copy = false;       // not first: whether the running copy took the question
};

// `key` names the program (letters, digits and '-' only; short). `show_requested` runs on
// the listener's own thread each time a later copy asks. When the lock cannot be made at all
// (no runtime folder, a folder someone else owns), this copy counts as the first: a second
// window is better than none.
InstanceClaim claim_first_instance(const std::string& key, std::function<void()> show_requested);

// A key for the program at `program_path` talking to `service_origin`: copies of the same
// program share it, a portable copy elsewhere or a build for another service does not.
std::string instance_key(const std::string& program_path, const std::string& service_origin);

}  // namespace shell
