// The download of a new program file and its acceptance, against the reference service's
// update origin: chunking and progress, the request it sends, refusals that leave the
// program file untouched, and the start-up reads (manifest and connectivity probe).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "reference_service.h"
#include "shell/code_pages.h"
#include "test_files.h"
#include "updater/download.h"
#include "updater/manifest.h"
#include "updater/swap_script.h"
#include "updater/update_decision.h"
#include "updater/update_origins.h"
#include "updater/update_signature.h"
#include "updater/url_reader.h"
#include "updater/verified_update.h"

namespace fs = std::filesystem;
using updater::DownloadProgress;
using updater::DownloadStatus;

namespace {

using testsupport::read_all;
using testsupport::closed_port;

constexpr const char* kRelease = "a_release.bin";  // first by name: the announced release
// 25000 bytes is two full 10240-byte progress chunks plus 4520, so a fresh download reports three
// times.
constexpr size_t kReleaseBytes = 25000;
// Larger than the digest's ring and than what curl reads at once, and no whole number of
// progress chunks.
constexpr const char* kLargeRelease = "b_large.bin";
// 5247201 bytes: 512 full 10240-byte chunks and 4321 left over.
constexpr size_t kLargeReleaseBytes = 5 * 1024 * 1024 + 4321;


// A local two-argument form that sets no mode; the testsupport one is not brought in here.
void write_file(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// A fixed seed gives the same bytes on every run, each byte being the low 8 bits of one generator
// output.
std::string random_bytes(size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}


// Messages and captions come back GBK-encoded; converting them lets the checks compare against
// UTF-8 literals in this file.
std::string utf8(const std::string& gbk_text) { return text::gbk_to_utf8(gbk_text); }

// One reference service and one pair of release files serve the whole suite, while each test gets
// its own program folder holding an "app" file that no refused update may change.
class UpdateDownload : public ::testing::Test {
 protected:
  // The release folder is keyed by process id so two runs at once use different folders; the two
  // seeds make the two releases differ.
  static void SetUpTestSuite() {
    release_dir_ = fs::temp_directory_path() / ("update-release-" + std::to_string(getpid()));
    fs::create_directories(release_dir_);
    release_ = random_bytes(kReleaseBytes, 7);
    write_file(release_dir_ / kRelease, release_);
    large_release_ = random_bytes(kLargeReleaseBytes, 11);
    write_file(release_dir_ / kLargeRelease, large_release_);
    testsupport::ReferenceServiceOptions options;
    options.manifest_version = "2.4";
    options.release_dir = release_dir_.string();
    service_ = std::make_unique<testsupport::ReferenceService>(options);
    // The service signs its release with the key whose public half the test build carries.
    updater::override_origins_for_testing(service_->update_origin(), service_->update_origin() + "/");
  }
  // The service goes first so nothing is still serving from the folder when it is removed.
  static void TearDownTestSuite() {
    service_.reset();
    fs::remove_all(release_dir_);
  }

  // The folder name carries the test name so tests never share a download, and remove_all first
  // clears what an earlier run left behind.
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("update-folder-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    write_file(folder_ / "app", "the old program");
    // The service is shared by every test, so a fault set by one test must not reach the next.
    service_->clear_faults();
  }
  void TearDown() override { fs::remove_all(folder_); }

  static std::string url(const std::string& path) { return service_->update_origin() + path; }
  // The fixed name that both download_to_file here and download_verified_update write to, so tests
  // can check it is gone after a refusal.
  fs::path download_path() const { return folder_ / updater::kDownloadFileName; }

  // The manifest the service announces, with its signature field replaced.
  static std::string manifest_with_signature(const std::string& signature_field) {
    // Fetches the manifest twice, once to learn the announced signature and once for the text to
    // edit; the announced field's text is found in the raw manifest and replaced, and an empty
    // replacement removes the field.
    const std::string announced = updater::read_manifest(
        updater::read_url(updater::manifest_url()).body).signature;
    std::string manifest = updater::read_url(updater::manifest_url()).body;
    const std::string field = updater::signature_field(announced);
    manifest.replace(manifest.find(field), field.size(), signature_field);
    return manifest;
  }

  static inline fs::path release_dir_;
  static inline std::string release_;
  static inline std::string large_release_;
  static inline std::unique_ptr<testsupport::ReferenceService> service_;
  fs::path folder_;
};

TEST_F(UpdateDownload, ReportsProgressAfterEachFullChunkAndTheLastShortOne) {
  std::vector<DownloadProgress> calls;
  const auto result = updater::download_to_file(url(std::string("/release/") + kRelease), download_path().string(),
                                                [&](const DownloadProgress& p) { calls.push_back(p); });
  ASSERT_TRUE(result.ok()) << utf8(result.message());
  ASSERT_EQ(calls.size(), 3u);
  // Progress comes after each full 10240-byte chunk and once more for the 4520-byte tail: 10240,
  // 20480, 25000.
  const long long expected_done[] = {10240, 20480, 25000};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].total, 25000);
    EXPECT_EQ(calls[i].done, expected_done[i]);
    // Nothing was kept from before, so this run's count equals the total done.
    EXPECT_EQ(calls[i].this_run, expected_done[i]);
    EXPECT_GT(calls[i].elapsed_ms, 0);
  }
  // What the window shows after each call.
  const int expected_bar[] = {4096, 8192, 10000};
  // 10240 of 25000 is 40.96%, shown as 41%, and 20480 is 81.92%, shown as 82%.
  const char* expected_percent[] = {"已完成：41%", "已完成：82%", "已完成：100%"};
  for (size_t i = 0; i < calls.size(); ++i) {
    const auto view = updater::progress_view(calls[i]);
    EXPECT_EQ(view.bar_position, expected_bar[i]);
    EXPECT_EQ(utf8(view.percent_caption), expected_percent[i]);
    // 25000 bytes is about 0.024 MB, shown with two decimals in every report.
    EXPECT_EQ(utf8(view.size_caption), "0.02MB");
  }
  EXPECT_EQ(read_all(download_path()), release_);
  // The digest is taken while writing and must match a hash of the served bytes.
  EXPECT_EQ(result.sha256_hex, updater::sha256_hex(release_));
}

// Written and hashed in large pieces, reported by the chunk: fresh and resumed from an odd
// offset, the file and its digest are whole, and every report but the last is a whole
// number of chunks further, each once.
TEST_F(UpdateDownload, ALargeFileIsReportedChunkByChunkAndHashedWhole) {
  const struct {
    const char* what;
    long long offset;
  } cases[] = {{"fresh", 0}, {"resumed", 1'000'003}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first offset bytes are already on disk, as a halted earlier run would leave them.
    if (c.offset > 0) write_file(download_path(), large_release_.substr(0, static_cast<size_t>(c.offset)));
    std::vector<long long> done;
    const auto result = updater::download_to_file(url(std::string("/release/") + kLargeRelease), download_path(),
                                                  [&](const DownloadProgress& p) { done.push_back(p.this_run); },
                                                  c.offset, c.offset > 0);
    ASSERT_TRUE(result.ok()) << utf8(result.message());
    // Fresh: 5247201 bytes in this run; resumed: 5247201 - 1000003 = 4247198.
    const long long this_run = static_cast<long long>(kLargeReleaseBytes) - c.offset;
    const long long chunk = static_cast<long long>(updater::kDownloadChunkBytes);
    // Ceiling division: fresh gives 513 reports ending on 4321 extra bytes, resumed gives 415
    // ending on 7838 extra.
    ASSERT_EQ(done.size(), static_cast<size_t>((this_run + chunk - 1) / chunk));
    for (size_t i = 0; i + 1 < done.size(); ++i) EXPECT_EQ(done[i], static_cast<long long>(i + 1) * chunk) << i;
    EXPECT_EQ(done.back(), this_run);
    EXPECT_EQ(read_all(download_path()), large_release_);
    // The digest must cover the kept start as well as the bytes fetched now.
    EXPECT_EQ(result.sha256_hex, updater::sha256_hex(large_release_));
  }
}

// The /release-nolength/ route serves the same file without a Content-Length header.
TEST_F(UpdateDownload, WithoutContentLengthTheTotalStaysZeroAndTheFileIsWhole) {
  std::vector<DownloadProgress> calls;
  const auto result = updater::download_to_file(url(std::string("/release-nolength/") + kRelease),
                                                download_path().string(),
                                                [&](const DownloadProgress& p) { calls.push_back(p); });
  ASSERT_TRUE(result.ok()) << utf8(result.message());
  ASSERT_FALSE(calls.empty());
  // With no length announced, the total reads 0 in every report rather than a guess.
  for (const auto& call : calls) EXPECT_EQ(call.total, 0);
  EXPECT_EQ(calls.back().done, static_cast<long long>(kReleaseBytes));
  // An unknown total shows the window as busy instead of a percentage.
  EXPECT_TRUE(updater::progress_view(calls.back()).busy);
  EXPECT_EQ(read_all(download_path()), release_);
}

TEST_F(UpdateDownload, ResumesFromAnOffsetWithARangeRequest) {
  write_file(download_path(), release_.substr(0, 10000));
  std::vector<DownloadProgress> calls;
  const auto result = updater::download_to_file(url(std::string("/release/") + kRelease), download_path().string(),
                                                [&](const DownloadProgress& p) { calls.push_back(p); }, 10000, true);
  ASSERT_TRUE(result.ok()) << utf8(result.message());
  // 206 is the partial-content reply to a range request.
  EXPECT_EQ(result.http_status, 206);
  ASSERT_FALSE(calls.empty());
  // done includes the kept 10000 bytes, so the first report is 10000 + 10240, while this_run ends
  // at 25000 - 10000 = 15000.
  EXPECT_EQ(calls.front().done, 10000 + 10240);
  EXPECT_EQ(calls.back().done, 25000);
  EXPECT_EQ(calls.back().this_run, 15000);
  EXPECT_EQ(read_all(download_path()), release_);
  EXPECT_EQ(result.sha256_hex, updater::sha256_hex(release_));  // the digest covers the kept start
}

TEST_F(UpdateDownload, SendsNoAcceptEncodingAndTheResumeRangeLine) {
  fs::remove(download_path());
  // The echo route answers with the request it received, so the downloaded file holds the request
  // text; resume on with offset 0 still sends a range line.
  const auto resumed = updater::download_to_file(url("/__test/echo"), download_path().string(), nullptr, 0, true);
  ASSERT_TRUE(resumed.ok()) << utf8(resumed.message());
  // The header is written with no space after its colon, and the check matches that form exactly.
  EXPECT_NE(read_all(download_path()).find("Range:bytes=0-"), std::string::npos) << read_all(download_path());

  const auto plain = updater::download_to_file(url("/__test/echo"), download_path().string(), nullptr);
  ASSERT_TRUE(plain.ok()) << utf8(plain.message());
  const std::string request = read_all(download_path());
  // No Accept-Encoding header is sent, so the server has no cause to compress the body that gets
  // hashed.
  EXPECT_EQ(request.find("Accept-Encoding"), std::string::npos) << request;
  EXPECT_NE(request.find("Accept: */*"), std::string::npos) << request;
  EXPECT_NE(request.find("Accept-Language: zh-cn"), std::string::npos) << request;
  // The exact User-Agent string is matched, differing from the one read_url sends in the check
  // below.
  EXPECT_NE(request.find("User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)"),
            std::string::npos)
      << request;
}

TEST_F(UpdateDownload, FailuresCarryTheirMessage) {
  struct Case {
    std::string url;
    std::string path;
    DownloadStatus status;
    const char* message;
  };
  // Nothing listens on this port, so the connection fails before any reply.
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port()) + "/release/x";
  // A 404, a body cut short, a failed connection, a non-HTTP scheme, an empty address and an
  // unopenable local path each map to their own status and message.
  const Case cases[] = {
      {url("/release/missing.bin"), download_path().string(), DownloadStatus::BadStatus, "下载更新失败（服务器返回 404）。"},
      {url(std::string("/__test/short/") + kRelease), download_path().string(), DownloadStatus::Incomplete,
       "下载未完成，更新文件不完整。"},
      {closed, download_path().string(), DownloadStatus::CannotOpenUrl, "不能打开该URL!"},
      {"ftp://127.0.0.1/x", download_path().string(), DownloadStatus::CannotOpenUrl, "不能打开该URL!"},
      {"", download_path().string(), DownloadStatus::CannotOpenUrl, "不能打开该URL!"},
      {url(std::string("/release/") + kRelease), (folder_ / "no such folder" / "f").string(),
       DownloadStatus::CannotOpenFile, "不能打开本地的文件!"},
  };
  for (const Case& c : cases) {
    const auto result = updater::download_to_file(c.url, c.path, nullptr);
    EXPECT_EQ(result.status, c.status) << c.url;
    EXPECT_EQ(utf8(result.message()), c.message) << c.url;
  }
  // A refused reply or a failed request writes no file at all.
  fs::remove(download_path());
  // The results are ignored: only whether a file appears is checked.
  updater::download_to_file(url("/release/missing.bin"), download_path().string(), nullptr);
  updater::download_to_file(closed, download_path().string(), nullptr);
  EXPECT_FALSE(fs::exists(download_path()));
}

TEST_F(UpdateDownload, AServerErrorIsRefusedWithItsStatus) {
  // The injected status applies only to this path and is cleared by the next SetUp.
  service_->set_fault(std::string("/release/") + kRelease, "status500");
  const auto result = updater::download_to_file(url(std::string("/release/") + kRelease), download_path().string(), nullptr);
  EXPECT_EQ(result.status, DownloadStatus::BadStatus);
  EXPECT_EQ(utf8(result.message()), "下载更新失败（服务器返回 500）。");
  // A 500 reply, like a 404, leaves no file behind.
  EXPECT_FALSE(fs::exists(download_path()));
}

TEST_F(UpdateDownload, AcceptsTheSignedReleaseAndRefusesEverythingElse) {
  const std::string announced = updater::read_url(updater::manifest_url()).body;
  // The announced manifest carries the service's signature over version 2.4 and the release's
  // digest, so it is accepted and the file stays where it was written.
  const auto accepted = updater::download_verified_update(updater::read_manifest(announced), folder_.string(), nullptr);
  ASSERT_TRUE(accepted.ok) << utf8(accepted.message);
  EXPECT_EQ(read_all(accepted.download_path), release_);

  // A key pair that is not the build's, whose signatures must never be accepted.
  const auto stranger = updater::generate_signing_key();
  const std::string digest = updater::sha256_hex(release_);
  // A signature over the right version and digest, made with the wrong key.
  const std::string foreign = *updater::sign_text(stranger->private_pem, updater::signed_update_text("2.4", digest));
  // The address markers wrap a URL into a manifest field that read_manifest takes as the download
  // address.
  const std::string short_url = updater::download_url_marker() + url(std::string("/__test/short/") + kRelease) +
                                updater::field_end_marker();
  const std::string missing_url =
      updater::download_url_marker() + url("/release/missing.bin") + updater::field_end_marker();

  struct Case {
    const char* what;
    std::string manifest;
    const char* message;
  };
  // The 404 and short-body cases carry a foreign signature, yet their expected message is the
  // download error, so a failed download is reported ahead of the signature check.
  const Case cases[] = {
      {"signed by another key", manifest_with_signature(updater::signature_field(foreign)),
       "更新文件签名无效，已取消更新。"},
      {"signature of another version", manifest_with_signature(updater::signature_field(*updater::sign_text(
                                           stranger->private_pem, updater::signed_update_text("2.5", digest)))),
       "更新文件签名无效，已取消更新。"},
      {"no signature", manifest_with_signature(""), "更新文件缺少签名，已取消更新。"},
      {"404 page", text::gbk("版本号：【2.4】") + missing_url + updater::signature_field(foreign),
       "下载更新失败（服务器返回 404）。"},
      {"body cut short", text::gbk("版本号：【2.4】") + short_url + updater::signature_field(foreign),
       "下载未完成，更新文件不完整。"},
      {"no address", text::gbk("版本号：【2.4】") + updater::signature_field(foreign), "不能打开该URL!"},
      {"not http", text::gbk("版本号：【2.4】下载地址：【file:///etc/passwd】") + updater::signature_field(foreign),
       "不能打开该URL!"},
  };
  for (const Case& c : cases) {
    fs::remove(download_path());
    // The download file is removed before each case, so a leftover from the previous case cannot
    // make the last check pass.
    const auto refused = updater::download_verified_update(updater::read_manifest(c.manifest), folder_.string(), nullptr);
    EXPECT_FALSE(refused.ok) << c.what;
    EXPECT_EQ(utf8(refused.message), c.message) << c.what;
    EXPECT_EQ(read_all(folder_ / "app"), "the old program") << c.what;
    EXPECT_FALSE(fs::exists(download_path())) << c.what << ": neither a refused nor a partial file is kept";
  }
}

TEST_F(UpdateDownload, AStoppedOrFailedDownloadLeavesNoFileBehind) {
  const std::string announced = updater::read_url(updater::manifest_url()).body;
  const updater::UpdateManifest signed_manifest = updater::read_manifest(announced);
  struct Case {
    const char* what;
    std::string url;
    bool stop_once_begun;  // the user ends the program while the body has halted
    int stall_timeout_s;
    const char* message;
  };
  const Case cases[] = {
      {"stopped while the body has halted", url(std::string("/__test/halt/") + kRelease), true, 30,
       "已停止下载，更新未完成。"},
      {"the connection closes at half the file", url(std::string("/__test/short/") + kRelease), false, 30,
       "下载未完成，更新文件不完整。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    updater::UpdateManifest manifest = signed_manifest;
    manifest.download_url = c.url;
    // The stop flag is read by the download on its own thread, so it is atomic.
    std::atomic<bool> stop{false};
    updater::DownloadLimits limits;
    // 30 seconds is longer than the wait below, so in the halted case the stop flag, not the stall
    // limit, ends the download.
    limits.stall_timeout_s = c.stall_timeout_s;
    limits.stop = &stop;
    // Written by the progress callback on the worker thread and read here, so it is atomic.
    std::atomic<long long> received{0};
    updater::VerifiedUpdate update;
    // The download runs on its own thread so this one can watch its progress and stop it mid-body.
    std::thread worker([&] {
      update = updater::download_verified_update(manifest, folder_.string(),
                                                 [&](const DownloadProgress& p) { received = p.done; }, limits);
    });
    if (c.stop_once_begun) {
      // Half the file is 12500 bytes: one full chunk reaches the file before the body halts.
      for (int i = 0; i < 3000 && received.load() < 10240; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(received.load(), 10240);
      EXPECT_GT(fs::file_size(download_path()), 0u) << "the part that would be left behind";
      // Set only after a partial file is on disk, so the check below shows the stop removes it.
      stop = true;
    }
    // Joined before the checks, as update is written by the worker.
    worker.join();
    EXPECT_FALSE(update.ok);
    EXPECT_EQ(utf8(update.message), c.message);
    EXPECT_FALSE(fs::exists(download_path()));
    EXPECT_EQ(read_all(folder_ / "app"), "the old program");
  }
}

TEST_F(UpdateDownload, ManifestReadAndConnectivityProbe) {
  // A fragment on the address does not stop the manifest being read with status 200.
  const auto manifest = updater::read_url(updater::manifest_url() + "#fragment");
  EXPECT_TRUE(manifest.opened);
  EXPECT_EQ(manifest.status, 200);
  EXPECT_EQ(updater::read_manifest(manifest.body).version, "2.4");

  const auto echo = updater::read_url(url("/__test/echo"));
  // read_url sends an HTTP/1.0 request with its own User-Agent and a no-cache header.
  EXPECT_NE(echo.body.find("HTTP/1.0"), std::string::npos) << echo.body;
  EXPECT_NE(echo.body.find("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"), std::string::npos);
  EXPECT_NE(echo.body.find("Accept: */*"), std::string::npos);
  EXPECT_NE(echo.body.find("Cache-Control: no-cache"), std::string::npos);

  // Any answer counts as online, even an error page.
  EXPECT_TRUE(updater::probe_connectivity(url("/no/such/page")));
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port()) + "/";
  // No answer at all on the closed port counts as offline.
  EXPECT_FALSE(updater::probe_connectivity(closed));
  const auto nothing = updater::read_url(closed + "gx.txt");
  // A failed open reports opened false and an empty body.
  EXPECT_FALSE(nothing.opened);
  EXPECT_TRUE(nothing.body.empty());
}

TEST_F(UpdateDownload, AStalledManifestGivesUpAfterTheLimit) {
  // The service holds back its reply to the manifest path longer than the read's limit.
  service_->set_fault("/gx.txt", "stall", 20);
  const auto start = std::chrono::steady_clock::now();
  // The second argument is the read's limit; a stalled read returns an empty body.
  const auto manifest = updater::read_url(updater::manifest_url(), 2);
  EXPECT_TRUE(manifest.body.empty());
  // 15 seconds leaves room above the 2-second limit but stays below the service's stall.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST_F(UpdateDownload, AManifestPastItsSizeCapIsNoManifestAndAnEndlessOneEndsAtOnce) {
  // Just under the cap reads whole; just over it, and an endless stream, read as nothing.
  const auto under = updater::read_url(url("/__test/big?bytes=" + std::to_string(updater::kMaxManifestBytes)));
  EXPECT_EQ(under.body.size(), updater::kMaxManifestBytes);
  // One byte over the cap yields an empty body, not a cut-off manifest.
  const auto over = updater::read_url(url("/__test/big?bytes=" + std::to_string(updater::kMaxManifestBytes + 1)));
  EXPECT_TRUE(over.body.empty());
  const auto start = std::chrono::steady_clock::now();
  // 20000000000 bytes asked for: the read must end as soon as the cap is passed, well under 10
  // seconds.
  const auto endless = updater::read_url(url("/__test/big?bytes=20000000000"));
  EXPECT_TRUE(endless.body.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // An empty body reads as a manifest the update decision takes as unavailable.
  EXPECT_EQ(updater::decide_update(updater::read_manifest(endless.body), true, shell::InstallKind::Portable, true),
            updater::UpdateCheckDecision::ManifestUnavailable);
}

TEST_F(UpdateDownload, ABodyPastTheSizeCapIsIncompleteWithOrWithoutALength) {
  updater::DownloadLimits limits;
  // The cap is one byte below the release's 25000 bytes.
  limits.max_bytes = release_.size() - 1;
  // Both with and without an announced length, a body past the cap ends as incomplete.
  for (const char* route : {"/release/", "/release-nolength/"}) {
    SCOPED_TRACE(route);
    const auto result = updater::download_to_file(url(std::string(route) + kRelease), download_path().string(), nullptr,
                                                  0, false, limits);
    EXPECT_EQ(result.status, DownloadStatus::Incomplete);
  }
  // A cap equal to the size is not exceeded, even when no length is announced.
  limits.max_bytes = release_.size();
  EXPECT_TRUE(updater::download_to_file(url(std::string("/release-nolength/") + kRelease), download_path().string(),
                                        nullptr, 0, false, limits)
                  .ok());
}

TEST_F(UpdateDownload, TheDownloadIsCreatedAfreshAndNeverWrittenThroughALink) {
  const fs::path outside = folder_ / "outside.txt";
  write_file(outside, "not to be touched");
  fs::remove(download_path());
  // The download path starts as a link to a file outside, which the download must not follow.
  fs::create_symlink(outside, download_path());
  const auto result =
      updater::download_to_file(url(std::string("/release/") + kRelease), download_path().string(), nullptr);
  ASSERT_TRUE(result.ok());
  // The link itself is replaced by a regular file holding the release.
  EXPECT_FALSE(fs::is_symlink(download_path()));
  EXPECT_EQ(read_all(download_path()), release_);
  EXPECT_EQ(read_all(outside), "not to be touched");
  // The new file gets owner read and write only, whatever the link pointed to.
  EXPECT_EQ(fs::status(download_path()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(UpdateDownload, AStalledReplyGivesUpAfterTheLimit) {
  service_->set_fault(std::string("/release/") + kRelease, "stall", 20);
  updater::DownloadLimits limits;
  // The stall limit is cut to 2 seconds so the stalled reply is given up quickly.
  limits.stall_timeout_s = 2;
  const auto start = std::chrono::steady_clock::now();
  const auto result = updater::download_to_file(url(std::string("/release/") + kRelease), download_path().string(),
                                                nullptr, 0, false, limits);
  EXPECT_FALSE(result.ok());
  // No reply arrived, so the download ends as an address that could not be opened.
  EXPECT_EQ(result.status, DownloadStatus::CannotOpenUrl);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

}  // namespace
