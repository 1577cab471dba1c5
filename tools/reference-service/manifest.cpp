/*
 * Prepares the update release and its manifest. The chosen release file is hashed with SHA-256,
 * and the version plus the hash are signed with an Ed25519 key read from PEM. The base64 signature
 * goes into a GBK manifest together with a download URL on the loopback HTTP port. prepare_release
 * must run before manifest_text so that the Release it fills supplies the file name and signature;
 * an empty Release gives a manifest without those two lines.
 */
#include "manifest.h"

#include "text_utils.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace refsvc {
namespace {

std::string file_sha256_hex(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read release file " + file.string());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  std::vector<char> buf(1 << 20);
  // Reads in 1 MiB blocks. The last read fails with a short gcount, which is still hashed before
  // the loop ends, so a file of any size, including an empty one, is digested whole.
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<std::size_t>(in.gcount()));
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx.get(), md, &len);
  // Each byte becomes two lowercase hex digits, high nibble first, which gives 64 characters for
  // SHA-256.
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < len; ++i) {
    hex += digits[md[i] >> 4];
    hex += digits[md[i] & 15];
  }
  return hex;
}

std::string ed25519_sign(const std::filesystem::path& key_file, const std::string& message) {
  std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(key_file.c_str(), "rb"), std::fclose);
  if (!f) throw std::runtime_error("cannot read signing key " + key_file.string());
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr),
                                                          EVP_PKEY_free);
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
    throw std::runtime_error("signing key is not an Ed25519 private key: " + key_file.string());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  std::size_t len = 0;
  // The first EVP_DigestSign call, with a null buffer, only reports the signature size; the second
  // call writes the signature.
  if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1)
    throw std::runtime_error("signing failed");
  std::string sig(len, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
    throw std::runtime_error("signing failed");
  sig.resize(len);
  return base64_encode(sig);
}

}  // namespace

Release prepare_release(const std::filesystem::path& file, const std::string& version,
                        const std::filesystem::path& signing_key_pem) {
  Release r;
  r.file = file;
  r.sha256_hex = file_sha256_hex(file);
  // The signed message is the version, a line feed and the lowercase hex hash, for example "2.3\n"
  // followed by 64 hex digits.
  r.signature_b64 = ed25519_sign(signing_key_pem, version + "\n" + r.sha256_hex);
  return r;
}

std::filesystem::path pick_release_file(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // A missing or unreadable directory sets ec instead of throwing and yields no entries, so the
  // result is then empty.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  if (files.empty()) return {};
  std::sort(files.begin(), files.end());
  return files.front();
}

std::string manifest_text(const std::string& version, const Release& release, int http_port) {
  std::string text = "版本号：【" + version + "】\r\n";
  text += "更新内容：【1、改写结果更加通顺自然\r\n2、修复签到偶尔失败的问题\r\n3、提升下载更新的稳定性】\r\n";
  if (!release.file.empty()) {
    text += "下载地址：【http://127.0.0.1:" + std::to_string(http_port) + "/release/" +
            release.file.filename().string() + "】\r\n";
    text += "签名：【" + release.signature_b64 + "】\r\n";
  }
  // Lines are built in UTF-8 with CR LF ends, and the whole text is converted to GBK only at the
  // end.
  return utf8_to_gbk(text);
}

}  // namespace refsvc
