// The update download on Windows against the reference service's plain-HTTP update origin
// on loopback (started for these tests by reference_service_fixture.sh): the manifest is
// read, the program file arrives in 10240-byte chunks into a Chinese-named folder, and its
// signature is checked with the key this build carries; a manifest whose signature does not
// match leaves no file behind.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "test_files.h"
#include "updater/download.h"
#include "updater/manifest.h"
#include "updater/update_origins.h"
#include "updater/update_signature.h"
#include "updater/url_reader.h"
#include "updater/verified_update.h"

namespace fs = std::filesystem;
using testsupport::read_all;

namespace {

// Gives an empty string when the variable is unset, which makes SetUp's assertion on the origin
// fail.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Points the updater at the test service's origin and gives each test a Chinese-named download
// folder inside a fresh temporary folder. The path of the release file on disk also comes from the
// environment.
class UpdateOrigin : public ::testing::Test {
 protected:
  void SetUp() override {
    origin_ = environment("REWRITE_TEST_UPDATE_ORIGIN");
    release_ = environment("REWRITE_TEST_RELEASE_FILE");
    ASSERT_FALSE(origin_.empty()) << "REWRITE_TEST_UPDATE_ORIGIN names the service";
    updater::override_origins_for_testing(origin_, origin_ + "/");
    ASSERT_TRUE(temp_.ok());
    folder_ = temp_.path() / L"更新 下载";
    fs::create_directories(folder_);
  }

  std::string release_bytes() const { return read_all(release_); }

  std::string origin_;
  std::string release_;
  testsupport::TempFolder temp_{"rewrite-download"};
  fs::path folder_;
};

// The release must be 25000 bytes, so 10240-byte chunks give three progress calls: after 10240,
// 20480 and 25000 bytes, the last one carrying the total of 25000.
TEST_F(UpdateOrigin, TheFileArrivesInChunksWithItsDigest) {
  const std::string expected = release_bytes();
  ASSERT_EQ(expected.size(), 25000u);
  std::vector<updater::DownloadProgress> calls;
  const auto result = updater::download_to_file(origin_ + "/release/" + fs::path(release_).filename().string(),
                                                folder_ / L"update.exe.tmp",
                                                [&](const updater::DownloadProgress& p) { calls.push_back(p); });
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].done, 10240);
  EXPECT_EQ(calls[2].done, 25000);
  EXPECT_EQ(calls[2].total, 25000);
  EXPECT_EQ(read_all(folder_ / L"update.exe.tmp"), expected);
  // The digest returned by the download must equal sha256_hex of the bytes read back from disk.
  EXPECT_EQ(result.sha256_hex, updater::sha256_hex(expected));
}

TEST_F(UpdateOrigin, AnnouncedReleaseIsDownloadedAndItsSignatureVerified) {
  // Fetches and parses the manifest the service announces. It must name version 2.4.
  const updater::UpdateManifest manifest = updater::read_manifest(updater::read_url(updater::manifest_url()).body);
  EXPECT_EQ(manifest.version, "2.4");
  // No progress callback is passed. The verified download must write update.exe.tmp in the given
  // folder, as the next check reads it there.
  const updater::VerifiedUpdate update = updater::download_verified_update(manifest, folder_, {});
  ASSERT_TRUE(update.ok);
  EXPECT_EQ(read_all(folder_ / L"update.exe.tmp"), release_bytes());
  EXPECT_EQ(update.sha256_hex, updater::sha256_hex(release_bytes()));
}

TEST_F(UpdateOrigin, AReleaseWhoseSignatureDoesNotMatchIsRemoved) {
  updater::UpdateManifest manifest = updater::read_manifest(updater::read_url(updater::manifest_url()).body);
  ASSERT_FALSE(manifest.signature.empty());
  // The first signature character is switched between A and B, so it differs from the original
  // whatever that character was.
  manifest.signature[0] = manifest.signature[0] == 'A' ? 'B' : 'A';
  const updater::VerifiedUpdate update = updater::download_verified_update(manifest, folder_, {});
  EXPECT_FALSE(update.ok);
  EXPECT_FALSE(update.message.empty());
  // A failed check must delete the downloaded file, not only report the failure.
  EXPECT_FALSE(fs::exists(folder_ / L"update.exe.tmp"));
}

}  // namespace
