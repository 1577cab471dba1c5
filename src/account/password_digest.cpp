/*
 * Computes an MD5 digest through OpenSSL's EVP interface and hex-encodes it, giving empty text
 * when any OpenSSL step fails.
 */
#include "account/password_digest.h"

#include <openssl/evp.h>

#include <memory>

#include "shell/hex.h"

namespace account {

std::string md5_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The unique_ptr frees the context on both return paths.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
    // sign_in_body then sends an empty password field.
    return {};
  }
  return text::hex_encode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace account
