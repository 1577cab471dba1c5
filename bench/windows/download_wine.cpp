// The update download in the Windows build under Wine: download_to_file (the signed download's
// hashing included) beside a bare libcurl download into a buffered file in the same process,
// which is what the curl tool of the Linux benchmark does. The release file is written into
// a folder of the host, where the reference service (a host process) serves it from.
//   bench_updater [megabytes=200] [rounds=5]
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/figure_line.h"
#include "bench/support/median.h"
#include "bench/support/release_file.h"
#include "reference_service.h"
#include "updater/download.h"
#include "web/web_request.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

size_t write_to_file(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

// The floor: one GET into a file through stdio's buffer, nothing else.
double libcurl_to_file(const std::string& url, const fs::path& out) {
  std::FILE* file = std::fopen(out.string().c_str(), "wb");
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write_to_file);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
  const auto start = Clock::now();
  const CURLcode result = curl_easy_perform(easy);
  std::fclose(file);
  const double seconds = seconds_since(start);
  curl_easy_cleanup(easy);
  if (result != CURLE_OK) {
    std::fprintf(stderr, "libcurl download failed: %s\n", curl_easy_strerror(result));
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  web::ensure_http_initialised();
  // The host's folder, as the host sees it and as Wine shows it (drive Z:).
  const fs::path host_release = fs::path(BENCH_HOST_SCRATCH) / "release";
  const fs::path release_here = fs::path("Z:" BENCH_HOST_SCRATCH) / "release";
  fs::create_directories(release_here);
  bench::make_release(release_here / "program.bin", megabytes);
  const double bytes = static_cast<double>(fs::file_size(release_here / "program.bin"));
  const fs::path work = fs::temp_directory_path() / "bench-updater-wine";
  fs::create_directories(work);

  testsupport::ReferenceServiceOptions options;
  options.release_dir = host_release.generic_string();
  options.manifest_version = "2.4";
  testsupport::ReferenceService service(options);
  const std::string url = service.update_origin() + "/release/program.bin";

  std::vector<double> ours_s, floor_s;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    const auto result = updater::download_to_file(url, work / "ours.bin", [](const updater::DownloadProgress&) {});
    ours_s.push_back(seconds_since(start));
    if (!result.ok()) {
      std::fprintf(stderr, "download failed: status %d\n", static_cast<int>(result.status));
      return 1;
    }
    floor_s.push_back(libcurl_to_file(url, work / "floor.bin"));
    fs::remove(work / "ours.bin");
    fs::remove(work / "floor.bin");
  }
  fs::remove_all(work);
  fs::remove_all(release_here);

  const double megabytes_done = bytes / 1048576.0;
  const double ours_mb_s = megabytes_done / bench::median(ours_s);
  const double floor_mb_s = megabytes_done / bench::median(floor_s);
  std::printf("file: %.0f MB, medians of %d rounds\n", megabytes_done, rounds);
  std::printf("download_to_file:      %.1f MB/s (%.2f s)\n", ours_mb_s, bench::median(ours_s));
  std::printf("libcurl to a file:     %.1f MB/s (%.2f s)\n", floor_mb_s, bench::median(floor_s));
  std::printf("ratio ours/floor:      %.2f\n\n", ours_mb_s / floor_mb_s);
  bench::print_figure("update download, " + std::to_string(megabytes) + " MB (floor: curl)", ours_mb_s, floor_mb_s,
                      "MB/s", bench::goal_ratio_at_least(0.95), "under Wine: floor libcurl into a file, same process");
  return 0;
}
