// A small program for the one-copy tests: it claims the name given and leaves traces in a
// marker file that the test reads back.
//   single_instance_helper KEY MARKER_FILE
// First copy: writes "first", then "shown" each time a later copy asks, and ends after the
// second question (or after 20 s). Later copy: ends with exit code 3 when the running copy
// took its question, 4 when none answered.
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "shell/single_instance.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string marker = argv[2];
  std::atomic<int> asked{0};
  shell::InstanceClaim claim = shell::claim_first_instance(argv[1], [&] {
    std::ofstream(marker, std::ios::app | std::ios::binary) << "shown\n";
    ++asked;
  });
  if (!claim.first) return claim.asked_running_copy ? 3 : 4;
  std::ofstream(marker, std::ios::app | std::ios::binary) << "first\n";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (asked < 2 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  claim.first.reset();
  std::ofstream(marker, std::ios::app | std::ios::binary) << "released\n";
  return 0;
}
