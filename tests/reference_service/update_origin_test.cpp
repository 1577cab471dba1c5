// The reference service's update origin: the GBK manifest with its signature, and the
// release file whole, by ranges, without a length and cut short.
#include "http_fetch.h"
#include "reference_service.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unicode/ucnv.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// ucnv_convert converts between ICU converter names; 4 output bytes per input byte plus 16 leaves
// room for any growth, and the string is then cut to the length ICU reports.
std::string convert(const char* to, const char* from, const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out(text.size() * 4 + 16, '\0');
  int32_t n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), text.data(),
                           static_cast<int32_t>(text.size()), &status);
  EXPECT_FALSE(U_FAILURE(status));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Returns what lies between "label：【" and the next "】", or "<missing>" when the label is absent;
// the marks are UTF-8, so the text must already be converted.
std::string field(const std::string& text, const std::string& label) {
  std::size_t at = text.find(label + "：【");
  if (at == std::string::npos) return "<missing>";
  // label.size() counts bytes, and so does the size of the UTF-8 mark, so this skips exactly past
  // the opening mark.
  at += label.size() + std::string("：【").size();
  return text.substr(at, text.find("】", at) - at);
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// EVP_DecodeBlock turns each 4 characters into 3 bytes and decodes padding as zero bytes, so one
// byte is dropped per trailing '=': "YQ==" gives 3 bytes, cut to 1.
std::string base64_decode(const std::string& text) {
  std::string out(text.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return {};
  out.resize(static_cast<std::size_t>(n) - (text.size() >= 2 && text.substr(text.size() - 2) == "==" ? 2
                                            : !text.empty() && text.back() == '=' ? 1 : 0));
  return out;
}

// Lowercase hex, high nibble first, so a 32-byte digest becomes 64 characters.
std::string sha256_hex(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned i = 0; i < len; ++i) hex += "0123456789abcdef"[md[i] >> 4], hex += "0123456789abcdef"[md[i] & 15];
  return hex;
}

// Ed25519 signs the message itself, so the one-shot EVP_DigestVerify is used with no digest; a key
// that cannot be built counts as not verified.
bool ed25519_verifies(const std::string& message, const std::string& signature_b64) {
  std::string raw_key = base64_decode(read_file(fs::path(ReferenceService::keys_dir()) / "update-public.b64"));
  std::string signature = base64_decode(signature_b64);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw_key.data()),
                                  raw_key.size()),
      EVP_PKEY_free);
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  return EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

class UpdateOrigin : public ::testing::Test {
 protected:
  // The fixed seed makes the 300001 release bytes identical each run, and the file is written
  // before any test builds its service over dir_.
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    std::mt19937 rng(7);
    release_.resize(300001);
    for (char& c : release_) c = static_cast<char>(rng());
    std::ofstream(dir_ / "rewrite-client-2.4", std::ios::binary) << release_;
  }

  // Requests go to update_origin, not to origin.
  FetchReply get(const ReferenceService& svc, const std::string& path, std::vector<std::string> headers = {}) {
    FetchRequest r;
    r.url = svc.update_origin() + path;
    r.headers = std::move(headers);
    return fetch(r);
  }

  // temp_ is declared before dir_, so it is built first and dir_ can take its path.
  testsupport::TempFolder temp_{"refsvc-release"};
  const fs::path dir_ = temp_.path();
  std::string release_;
};

TEST_F(UpdateOrigin, ManifestIsGbkAndItsSignatureVouchesForTheReleaseFile) {
  ReferenceServiceOptions options;
  options.manifest_version = "2.4";
  options.release_dir = dir_.string();
  ReferenceService svc(options);
  FetchReply reply = get(svc, "/gx.txt");
  ASSERT_EQ(reply.status, 200);
  // The raw bytes are checked before any conversion, so this proves the manifest is sent in GBK.
  EXPECT_NE(reply.body.find("\xB0\xE6\xB1\xBE\xBA\xC5\xA3\xBA\xA1\xBE" "2.4\xA1\xBF"), std::string::npos)
      << "版本号：【2.4】 in GBK bytes";
  // windows-936 is the ICU converter name for the GBK code page.
  std::string text = convert("UTF-8", "windows-936", reply.body);
  EXPECT_EQ(field(text, "版本号"), "2.4");
  EXPECT_NE(field(text, "更新内容").find("\r\n"), std::string::npos) << "notes over several CR LF lines";
  EXPECT_EQ(field(text, "下载地址"), svc.update_origin() + "/release/rewrite-client-2.4");

  std::string signature = field(text, "签名");
  // The signed message is the version, a LF and the SHA-256 hex of the release; changing the
  // version or adding one byte must fail.
  EXPECT_TRUE(ed25519_verifies("2.4\n" + sha256_hex(release_), signature));
  EXPECT_FALSE(ed25519_verifies("2.3\n" + sha256_hex(release_), signature));
  EXPECT_FALSE(ed25519_verifies("2.4\n" + sha256_hex(release_ + "x"), signature));
}

TEST_F(UpdateOrigin, ManifestWithoutAReleaseHasNoDownloadAndCanBeReplaced) {
  // Default options serve version 2.3 with no release folder, hence no download field.
  ReferenceService svc;
  std::string text = convert("UTF-8", "windows-936", get(svc, "/gx.txt").body);
  EXPECT_EQ(field(text, "版本号"), "2.3");
  EXPECT_EQ(field(text, "下载地址"), "<missing>");

  // By default set_manifest converts UTF-8 text to GBK; with raw true the bytes are served
  // unchanged.
  svc.set_manifest("下载地址：【http://x/y】\r\n版本号：【2.5】");
  EXPECT_EQ(get(svc, "/gx.txt").body, convert("windows-936", "UTF-8", "下载地址：【http://x/y】\r\n版本号：【2.5】"));
  svc.set_manifest("版本号：【2.6】", /*raw=*/true);
  EXPECT_EQ(get(svc, "/gx.txt").body, "版本号：【2.6】") << "raw bytes are served as given (UTF-8 here)";
}

TEST_F(UpdateOrigin, ReleaseIsServedWholeByRangeWithoutLengthAndCutShort) {
  ReferenceServiceOptions options;
  options.release_dir = dir_.string();
  ReferenceService svc(options);

  FetchReply whole = get(svc, "/release/rewrite-client-2.4");
  EXPECT_EQ(whole.status, 200);
  EXPECT_NE(whole.headers.find("Content-Length: 300001\r\n"), std::string::npos) << whole.headers;
  EXPECT_TRUE(whole.body == release_);

  // An open range from 100000 runs to the last byte, index 300000, so 200001 bytes come back with
  // status 206.
  FetchReply part = get(svc, "/release/rewrite-client-2.4", {"Range: bytes=100000-"});
  EXPECT_EQ(part.status, 206);
  EXPECT_NE(part.headers.find("Content-Range: bytes 100000-300000/300001"), std::string::npos) << part.headers;
  EXPECT_TRUE(part.body == release_.substr(100000));

  // The same file is sent chunked, without Content-Length, and must arrive whole.
  FetchReply chunked = get(svc, "/release-nolength/rewrite-client-2.4");
  EXPECT_EQ(chunked.status, 200);
  EXPECT_EQ(chunked.headers.find("Content-Length"), std::string::npos);
  EXPECT_NE(chunked.headers.find("Transfer-Encoding: chunked"), std::string::npos);
  EXPECT_TRUE(chunked.body == release_);

  // The full length is announced but the connection closes early, so curl reports an error and the
  // body is a true prefix of the file.
  FetchReply short_reply = get(svc, "/__test/short/rewrite-client-2.4");
  EXPECT_NE(short_reply.headers.find("Content-Length: 300001\r\n"), std::string::npos);
  EXPECT_NE(short_reply.curl_code, 0) << "the transfer ends early";
  EXPECT_LT(short_reply.body.size(), release_.size());
  EXPECT_TRUE(release_.compare(0, short_reply.body.size(), short_reply.body) == 0);

  // An unknown name, an encoded parent-folder step and an empty name all give 404.
  for (const char* missing : {"/release/nothing", "/release/..%2Fetc", "/release/"})
    EXPECT_EQ(get(svc, missing).status, 404) << missing;
}

}  // namespace
}  // namespace testsupport
