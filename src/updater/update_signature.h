// Ed25519 signatures over update files: the signed text binds the published version to the
// SHA-256 of the program file, so neither can be swapped for another.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace updater {

// SHA-256 fed piece by piece while a file streams in.
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;
  void update(const void* data, size_t size);
  // Lower-case hex of the digest; the stream cannot be fed afterwards.
  std::string finish_hex();

 private:
  EVP_MD_CTX* context_;
};

std::string sha256_hex(std::string_view bytes);

// version + "\n" + lower-case hex SHA-256: the text that is signed.
std::string signed_update_text(std::string_view version, std::string_view sha256_hex);

// Whether the text is Base64 of an Ed25519 signature's 64 bytes: a signature that could verify.
bool is_well_formed_signature(std::string_view signature_base64);

enum class SignatureCheck { Valid, Missing, Invalid };

// Missing when the signature text is empty; Invalid when it, or the public key, is not
// well-formed Base64 of the right length, or the signature does not verify.
SignatureCheck check_update_signature(std::string_view public_key_base64,
                                      std::string_view signature_base64, std::string_view version,
                                      std::string_view sha256_hex);

// Signing side, for the release tool and tests.
struct SigningKeyPair {
  std::string private_pem;
  std::string public_base64;
};
std::optional<SigningKeyPair> generate_signing_key();
// Public key (Base64 of the raw 32 bytes) of a PEM private key; nullopt when unreadable.
std::optional<std::string> public_key_of(std::string_view private_pem);
// Base64 signature of `message`; nullopt when the key cannot be read or is not Ed25519.
std::optional<std::string> sign_text(std::string_view private_pem, std::string_view message);

}  // namespace updater
