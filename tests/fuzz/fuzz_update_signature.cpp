// The signature field of the update manifest and the public key it is checked against.
// Whatever the field, the key, the version or the digest hold, the check must return
// without a crash: Missing exactly when the field is empty, and never Valid against the
// program's key unless the field decodes to the signature that key's owner made for that
// version and digest. A signature made here verifies, and the same signature with one bit
// changed, or for another version, does not. Strict Base64 that decodes encodes back to
// itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "updater/update_signature.h"
#include "web/base64.h"

namespace {

using fuzz::require;
using fuzz::parts_of;

const updater::SigningKeyPair& key_pair() {
  static const updater::SigningKeyPair pair = [] {
    auto made = updater::generate_signing_key();
    if (!made) std::abort();
    return *made;
  }();
  return pair;
}

void check_base64(const std::string& text) {
  const std::optional<std::string> bytes = web::base64_decode(text);
  if (!bytes) return;
  require(bytes->size() <= text.size());
  const std::string again = web::base64_encode(*bytes);
  const std::optional<std::string> bytes_again = web::base64_decode(again);
  require(bytes_again && *bytes_again == *bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using updater::SignatureCheck;
  const std::vector<std::string> parts =
      parts_of(std::string_view(reinterpret_cast<const char*>(data), size), 4);
  const std::string& signature = parts[0];
  const std::string& version = parts[1];
  const std::string& digest = parts[2];
  const std::string& other_key = parts[3];
  const updater::SigningKeyPair& pair = key_pair();

  check_base64(signature);
  check_base64(other_key);

  // Any key the input names, well-formed or not.
  const SignatureCheck against_other = updater::check_update_signature(other_key, signature, version, digest);
  require((against_other == SignatureCheck::Missing) == signature.empty());

  // The program's key: only its owner's signature for exactly this text verifies.
  const std::string message = updater::signed_update_text(version, digest);
  const std::optional<std::string> made = updater::sign_text(pair.private_pem, message);
  require(made.has_value());
  const SignatureCheck against_ours = updater::check_update_signature(pair.public_base64, signature, version, digest);
  require((against_ours == SignatureCheck::Missing) == signature.empty());
  if (against_ours == SignatureCheck::Valid) require(web::base64_decode(signature) == web::base64_decode(*made));

  require(updater::check_update_signature(pair.public_base64, *made, version, digest) == SignatureCheck::Valid);
  std::string changed = *web::base64_decode(*made);
  changed[(size > 0 ? data[0] : 0) % changed.size()] ^= static_cast<char>(1u << (size % 8));
  require(updater::check_update_signature(pair.public_base64, web::base64_encode(changed), version, digest) ==
          SignatureCheck::Invalid);
  require(updater::check_update_signature(pair.public_base64, *made, version + "1", digest) ==
          SignatureCheck::Invalid);
  return 0;
}
