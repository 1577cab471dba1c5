// Downloads a large release file from the local update origin with download_to_file and,
// as floors in the same run, with the curl command-line tool alone and with the curl tool
// piped through sha256sum (the hashing the signed download does too). Prints the median
// throughputs, the ratios and how far the peak resident memory rose during our download.
//   bench_updater [megabytes=200] [rounds=5]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/figure_line.h"
#include "bench/support/median.h"
#include "bench/support/release_file.h"
#include "reference_service.h"
#include "updater/download.h"
#include "updater/update_signature.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

long status_kilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string wanted = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(wanted, 0) == 0) return std::strtol(line.c_str() + wanted.size(), nullptr, 10);
  }
  return -1;
}

// Lets the peak resident size start again from the current one.
void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// CPU seconds (user and system, every thread) of this process, or of its waited-for children.
double cpu_seconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a command to its end and gives its wall time; a failed command ends the benchmark.
double run_timed(const std::vector<std::string>& command) {
  std::vector<char*> args;
  for (const std::string& arg : command) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = seconds_since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", command.front().c_str(), status);
    std::exit(1);
  }
  return seconds;
}

double run_curl(const std::string& url, const fs::path& out) {
  return run_timed({"curl", "-s", "-f", "-o", out.string(), url});
}

// The same work as the signed download in two processes: curl writes the file through tee,
// and OpenSSL (whose SHA-256 the client uses too) hashes the same bytes.
double run_curl_tee_openssl(const std::string& url, const fs::path& out) {
  return run_timed({"bash", "-c", "set -o pipefail; curl -s -f \"$0\" | tee \"$1\" | openssl dgst -sha256 >/dev/null", url,
                    out.string()});
}

// The machine's busy processor time (all cores, all processes) in seconds, and its cores:
// a download that keeps every core busy is bound by processor time, not by the network.
double machine_busy_seconds() {
  std::ifstream stat("/proc/stat");
  std::string cpu;
  double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
  stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
  return (user + nice + system + irq + softirq + steal) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double run_curl_through_sha256sum(const std::string& url) {
  return run_timed({"bash", "-c", "set -o pipefail; curl -s -f \"$0\" | sha256sum >/dev/null", url});
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path root = fs::temp_directory_path() / ("bench-updater-" + std::to_string(getpid()));
  fs::create_directories(root / "release");
  const fs::path release = root / "release" / "program.bin";
  bench::make_release(release, megabytes);
  const double bytes = static_cast<double>(fs::file_size(release));

  testsupport::ReferenceServiceOptions options;
  options.release_dir = (root / "release").string();
  options.manifest_version = "2.4";
  testsupport::ReferenceService service(options);
  const std::string url = service.update_origin() + "/release/program.bin";

  std::vector<double> ours_s, curl_s, curl_sha_s, curl_openssl_s, ours_cpu_s, curl_cpu_s, ours_busy, curl_busy;
  long peak_growth_kb = 0;
  long progress_calls = 0;
  for (int round = 0; round < rounds; ++round) {
    const long idle_kb = status_kilobytes("VmRSS");
    reset_peak_resident();
    progress_calls = 0;
    const double cpu_before = cpu_seconds(RUSAGE_SELF);
    const double busy_before = machine_busy_seconds();
    const auto start = Clock::now();
    const auto result = updater::download_to_file(url, (root / "ours.bin").string(),
                                                  [&](const updater::DownloadProgress&) { ++progress_calls; });
    const double ours = seconds_since(start);
    ours_cpu_s.push_back(cpu_seconds(RUSAGE_SELF) - cpu_before);
    ours_busy.push_back((machine_busy_seconds() - busy_before) / ours);
    if (!result.ok()) {
      std::fprintf(stderr, "download failed: status %d\n", static_cast<int>(result.status));
      return 1;
    }
    peak_growth_kb = std::max(peak_growth_kb, status_kilobytes("VmHWM") - idle_kb);
    ours_s.push_back(ours);
    const double children_before = cpu_seconds(RUSAGE_CHILDREN);
    const double curl_busy_before = machine_busy_seconds();
    curl_s.push_back(run_curl(url, root / "curl.bin"));
    curl_busy.push_back((machine_busy_seconds() - curl_busy_before) / curl_s.back());
    curl_cpu_s.push_back(cpu_seconds(RUSAGE_CHILDREN) - children_before);
    curl_sha_s.push_back(run_curl_through_sha256sum(url));
    curl_openssl_s.push_back(run_curl_tee_openssl(url, root / "curl.bin"));
    fs::remove(root / "ours.bin");
    fs::remove(root / "curl.bin");
  }
  // What the streaming SHA-256 alone costs over the same number of bytes, in 10240-byte pieces.
  std::vector<char> piece(updater::kDownloadChunkBytes, 'x');
  const auto hash_start = Clock::now();
  updater::Sha256Stream digest;
  for (double hashed = 0; hashed < bytes; hashed += static_cast<double>(piece.size())) {
    digest.update(piece.data(), piece.size());
  }
  digest.finish_hex();
  const double hash_seconds = seconds_since(hash_start);
  fs::remove_all(root);

  const double megabytes_done = bytes / 1048576.0;
  const double ours_mb_s = megabytes_done / bench::median(ours_s);
  const double curl_mb_s = megabytes_done / bench::median(curl_s);
  const double curl_sha_mb_s = megabytes_done / bench::median(curl_sha_s);
  const double curl_openssl_mb_s = megabytes_done / bench::median(curl_openssl_s);
  const double peak_growth_mb = static_cast<double>(peak_growth_kb) / 1024.0;
  std::printf("file: %.0f MB, medians of %d rounds\n", megabytes_done, rounds);
  std::printf("download_to_file:      %.1f MB/s (%.2f s, %ld progress calls)\n", ours_mb_s, bench::median(ours_s), progress_calls);
  std::printf("curl tool:             %.1f MB/s (%.2f s)\n", curl_mb_s, bench::median(curl_s));
  std::printf("curl tool | sha256sum: %.1f MB/s (%.2f s)\n", curl_sha_mb_s, bench::median(curl_sha_s));
  std::printf("curl tool | tee file | openssl dgst -sha256: %.1f MB/s (%.2f s)\n", curl_openssl_mb_s,
              bench::median(curl_openssl_s));
  std::printf("SHA-256 alone:         %.1f MB/s (%.2f s of the download's work)\n", megabytes_done / hash_seconds,
              hash_seconds);
  // Less bent by other work on the machine than the wall time: what each one costs.
  std::printf("CPU time, ours:        %.3f s (the hashing thread included)\n", bench::median(ours_cpu_s));
  std::printf("CPU time, curl tool:   %.3f s\n", bench::median(curl_cpu_s));
  std::printf("cores busy (whole machine, service included, of %ld): ours %.2f, curl tool %.2f\n",
              sysconf(_SC_NPROCESSORS_ONLN), bench::median(ours_busy), bench::median(curl_busy));
  std::printf("ratio ours/curl:             %.2f (goal >= 0.95)\n", ours_mb_s / curl_mb_s);
  std::printf("ratio ours/curl | sha256sum: %.2f (goal >= 0.90)\n", ours_mb_s / curl_sha_mb_s);
  std::printf("peak resident growth during download: %.1f MB (goal < 10 MB)\n\n", peak_growth_mb);
  const std::string file = "update download, " + std::to_string(megabytes) + " MB";
  bench::print_figure(file + " (floor: curl)", ours_mb_s, curl_mb_s, "MB/s", bench::goal_ratio_at_least(0.95),
                      "floor: curl tool to a file");
  bench::print_figure(file + " (floor: curl piped to sha256sum)", ours_mb_s, curl_sha_mb_s, "MB/s", bench::goal_ratio_at_least(0.9),
                      "floor: curl tool piped to sha256sum");
  bench::print_figure(file + " (floor: curl, tee, openssl dgst)", ours_mb_s, curl_openssl_mb_s, "MB/s",
                      bench::goal_ratio_at_least(0.95), "floor: curl tool through tee to a file and openssl's SHA-256");
  bench::print_figure(file + ", CPU time (floor: curl)", bench::median(ours_cpu_s), bench::median(curl_cpu_s), "s", bench::no_goal(),
                      "floor: curl tool to a file");
  bench::print_figure("update download, peak resident growth", peak_growth_mb, bench::kNoFloor, "MB",
                      bench::goal_value_at_most(10));
  return 0;
}
