/*
 * Wraps OpenSSL for update signing: a streaming SHA-256, Ed25519 verification of the text that
 * binds a version to a file hash, and key generation and signing for the release side. Every
 * OpenSSL object is held by a unique_ptr with its own free function, so each early return releases
 * what was allocated. Verification checks Base64 and byte lengths before OpenSSL sees anything and
 * maps every failure to Invalid, keeping Missing only for an empty signature.
 */
#include "updater/update_signature.h"

#include <openssl/bio.h>
#include <openssl/pem.h>

#include <array>

#include "shell/hex.h"
#include "web/base64.h"

namespace updater {
namespace {

constexpr size_t kEd25519KeyBytes = 32;
constexpr size_t kEd25519SignatureBytes = 64;

// Deleters let unique_ptr call the matching OpenSSL free function on every exit path.
struct PkeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

// Returns null both for unreadable PEM and for a key of any other type, so public_key_of and
// sign_text only ever work with Ed25519 keys.
PkeyPtr read_private_key(std::string_view pem) {
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return nullptr;
  PkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  return key;
}

}  // namespace

Sha256Stream::Sha256Stream() : context_(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(context_, EVP_sha256(), nullptr);
}

Sha256Stream::~Sha256Stream() { EVP_MD_CTX_free(context_); }

void Sha256Stream::update(const void* data, size_t size) {
  // A zero-size chunk is skipped, so an empty piece with no data pointer is harmless.
  if (size > 0) EVP_DigestUpdate(context_, data, size);
}

std::string Sha256Stream::finish_hex() {
  // Sized for the largest digest OpenSSL knows; for SHA-256 length comes back as 32, giving 64 hex
  // characters.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_, digest.data(), &length);
  return text::hex_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

std::string sha256_hex(std::string_view bytes) {
  Sha256Stream stream;
  stream.update(bytes.data(), bytes.size());
  return stream.finish_hex();
}

std::string signed_update_text(std::string_view version, std::string_view sha256_hex) {
  // For version "2.4" the signed text is "2.4", a newline, then the 64 hex characters of the hash.
  return std::string(version) + "\n" + std::string(sha256_hex);
}

bool is_well_formed_signature(std::string_view signature_base64) {
  const auto signature = web::base64_decode(signature_base64);
  // A 64-byte signature is 88 Base64 characters; any other decoded length cannot verify, so it is
  // rejected here without a key.
  return signature && signature->size() == kEd25519SignatureBytes;
}

SignatureCheck check_update_signature(std::string_view public_key_base64,
                                      std::string_view signature_base64, std::string_view version,
                                      std::string_view sha256_hex) {
  // Checked before decoding, so an absent signature is told apart from a garbled one.
  if (signature_base64.empty()) return SignatureCheck::Missing;
  const auto key_bytes = web::base64_decode(public_key_base64);
  const auto signature = web::base64_decode(signature_base64);
  if (!key_bytes || key_bytes->size() != kEd25519KeyBytes || !signature ||
      signature->size() != kEd25519SignatureBytes) {
    return SignatureCheck::Invalid;
  }
  PkeyPtr key(EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key_bytes->data()),
      key_bytes->size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> context(EVP_MD_CTX_new());
  if (!key || !context ||
      EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return SignatureCheck::Invalid;
  }
  const std::string message = signed_update_text(version, sha256_hex);
  const int verified = EVP_DigestVerify(
      context.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
      reinterpret_cast<const unsigned char*>(message.data()), message.size());
  // Only 1 means a match; 0 for a mismatch and negative values for errors both become Invalid.
  return verified == 1 ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

std::optional<SigningKeyPair> generate_signing_key() {
  EVP_PKEY* raw = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  if (!raw) return std::nullopt;
  PkeyPtr key(raw);
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
  // Written unencrypted (no cipher, no passphrase), so read_private_key can read it back without a
  // password.
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    return std::nullopt;
  }
  char* data = nullptr;
  // data points into the BIO's own buffer and is copied into private_pem before the BIO is freed
  // on return.
  const long length = BIO_get_mem_data(bio.get(), &data);
  SigningKeyPair pair;
  pair.private_pem.assign(data, static_cast<size_t>(length));
  // The public half is taken from the PEM text just written, so the pair always matches what the
  // release tool stores.
  auto public_key = public_key_of(pair.private_pem);
  if (!public_key) return std::nullopt;
  pair.public_base64 = *public_key;
  return pair;
}

std::optional<std::string> public_key_of(std::string_view private_pem) {
  PkeyPtr key = read_private_key(private_pem);
  if (!key) return std::nullopt;
  std::string raw(kEd25519KeyBytes, '\0');
  size_t length = raw.size();
  // length goes in as the 32-byte buffer size and comes back as the bytes actually written; raw is
  // cut to it below.
  if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1) {
    return std::nullopt;
  }
  raw.resize(length);
  return web::base64_encode(raw);
}

std::optional<std::string> sign_text(std::string_view private_pem, std::string_view message) {
  PkeyPtr key = read_private_key(private_pem);
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> context(EVP_MD_CTX_new());
  if (!key || !context ||
      EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return std::nullopt;
  }
  std::string signature(kEd25519SignatureBytes, '\0');
  size_t length = signature.size();
  // As with the public key, the 64-byte buffer is trimmed to the length OpenSSL reports before
  // encoding.
  if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    return std::nullopt;
  }
  signature.resize(length);
  return web::base64_encode(signature);
}

}  // namespace updater
