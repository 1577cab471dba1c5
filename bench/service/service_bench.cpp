// Figures of the reference service, printed rather than asserted:
//  - a 200 MB release streamed over the update origin: throughput and the service's peak
//    resident memory (it must stay far below the file size: the file is never loaded whole);
//  - rewrites of a 1000-character text on one kept-alive HTTPS connection: requests per second.
#include "http_fetch.h"
#include "reference_service.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Reads the VmHWM line (peak resident size in kB) from the process's /proc status. Returns -1 when
// the file can't be read or has no such line.
long peak_rss_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// libcurl write callback that throws the body away and only adds its length to the size_t behind
// the user pointer. Returning size * n tells curl that every byte was taken; any smaller value
// would abort the transfer.
std::size_t count_bytes(char*, std::size_t size, std::size_t n, void* total) {
  *static_cast<std::size_t*>(total) += size * n;
  return size * n;
}

void release_streaming(std::size_t megabytes) {
  fs::path dir = fs::temp_directory_path() / ("refsvc-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "release.bin", std::ios::binary);
    std::string block(1 << 20, '\0');
    // A cheap varying pattern whose byte values wrap modulo 256. The same 1 MB block is then
    // written `megabytes` times.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
    for (std::size_t i = 0; i < megabytes; ++i) out << block;
  }
  testsupport::ReferenceServiceOptions options;
  options.release_dir = dir.string();
  testsupport::ReferenceService svc(options);
  // Taken after start-up, so the later reading shows how far one streamed download raised the
  // service's peak.
  long before = peak_rss_kb(svc.pid());

  CURL* curl = curl_easy_init();
  std::string url = svc.update_origin() + "/release/release.bin";
  std::size_t received = 0;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, count_bytes);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
  auto start = Clock::now();
  CURLcode rc = curl_easy_perform(curl);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  curl_easy_cleanup(curl);

  // MB/s divides the requested size by the wall time. `received` shows how many bytes actually
  // arrived, and the curl code shows whether the transfer failed.
  std::printf("release streaming: %zu MB in %.3f s (%.0f MB/s), curl code %d, %zu bytes\n", megabytes, seconds,
              static_cast<double>(megabytes) / seconds, static_cast<int>(rc), received);
  std::printf("service peak resident memory: %ld kB before, %ld kB after the download\n", before,
              peak_rss_kb(svc.pid()));
  fs::remove_all(dir);
}

// Signs in once, then sends `requests` identical rewrite POSTs on one curl handle. Reusing the
// handle lets libcurl keep the connection alive, and the change in the service's connection count
// shows whether it did.
void rewrite_rate(int requests) {
  testsupport::ReferenceService svc;
  auto session = svc.sign_in(testsupport::kVipUser, testsupport::kVipPassword);
  std::string text;
  for (int i = 0; i < 50; ++i) text += "今天天气非常好，我们开始学习中文。因为工作需要，";  // 1000 characters
  std::string body = "Center=" + testsupport::percent_encode(text) + "&Cate=3&vfcode=";
  std::string url = svc.origin() + "/zb_users/theme/Tavro_Ai/data/vip.php?type=cx";
  std::string ca = testsupport::ReferenceService::ca_file();
  std::size_t received = 0;
  long before = svc.connection_count();

  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(curl, CURLOPT_COOKIE, session.cookies.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, count_bytes);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
  int failures = 0;
  auto start = Clock::now();
  // A failed request adds one to `failures` and the loop goes on, so the rate still divides by
  // every request sent.
  for (int i = 0; i < requests; ++i) failures += curl_easy_perform(curl) != CURLE_OK;
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  curl_easy_cleanup(curl);
  std::printf("rewrites (1000 characters, strength 3): %d in %.3f s = %.0f per second, %d failed, %ld connection(s)\n",
              requests, seconds, requests / seconds, failures, svc.connection_count() - before);
}

}  // namespace

int main(int argc, char** argv) {
  // The optional first argument sets the release size in MB; std::stoul throws on text that does
  // not start with a number.
  std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 200;
  // libcurl's global setup must come before the first easy handle, and its cleanup only after the
  // last handle is gone.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  release_streaming(megabytes);
  rewrite_rate(1000);
  curl_global_cleanup();
}
