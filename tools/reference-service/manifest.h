// The update manifest "/gx.txt" (GBK text) and the signature that vouches for the release.
#pragma once

#include <filesystem>
#include <string>

namespace refsvc {

struct Release {
  std::filesystem::path file;   // empty when there is no release
  std::string sha256_hex;
  std::string signature_b64;    // Ed25519 over version + "\n" + sha256_hex
};

// Hashes the release file and signs it with the Ed25519 private key in `signing_key_pem`.
// Throws std::runtime_error with a readable message when a file cannot be read or the key
// is not an Ed25519 private key.
Release prepare_release(const std::filesystem::path& file, const std::string& version,
                        const std::filesystem::path& signing_key_pem);

// The first regular file (by name) in `dir`; empty when there is none.
std::filesystem::path pick_release_file(const std::filesystem::path& dir);

// The manifest text in GBK with CR LF line ends.
std::string manifest_text(const std::string& version, const Release& release, int http_port);

}  // namespace refsvc
