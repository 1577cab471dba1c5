// Release tool for update files.
//   sign-update keygen <private.pem>                   makes a key pair, prints the public key
//   sign-update sign [--gbk] <private.pem> <version> <file>
//                                                      prints the manifest field 签名：【…】
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/code_pages.h"
#include "updater/manifest.h"
#include "updater/update_signature.h"

namespace {

// Returns exit code 2 for any argument list that main cannot match, after printing the accepted
// forms.
int usage() {
  std::cerr << "usage: sign-update keygen <private.pem>\n"
               "       sign-update sign [--gbk] <private.pem> <version> <file>\n"
               "  keygen writes a new Ed25519 private key (refuses to overwrite one) and prints\n"
               "  the public key as Base64 of its 32 raw bytes, for the client build.\n"
               "  sign prints the manifest line 签名：【…】 for that version and file\n"
               "  (UTF-8; --gbk prints the GBK bytes the manifest file holds).\n";
  return 2;
}

// Digest of a whole file read in small pieces; nullopt when it cannot be read.
std::optional<std::string> sha256_hex_of_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  updater::Sha256Stream stream;
  std::vector<char> buffer(65536);
  // A short final read sets failbit, but gcount() still reports the leftover bytes, so the tail is
  // hashed before the loop stops. For a 70000-byte file, the loop hashes 65536 bytes, then 4464.
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    stream.update(buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  // Only bad() is checked, because the normal end of the file leaves eof and fail set.
  if (in.bad()) return std::nullopt;
  return stream.finish_hex();
}

bool read_file(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  content = text.str();
  return static_cast<bool>(in) || in.eof();
}

int keygen(const std::string& path) {
  struct stat existing {};
  // Any existing entry at the path stops keygen, whatever its type, so an existing key is never
  // replaced.
  if (stat(path.c_str(), &existing) == 0) {
    std::cerr << "sign-update: " << path << " already exists; not overwriting a signing key\n";
    return 1;
  }
  const auto pair = updater::generate_signing_key();
  if (!pair) {
    std::cerr << "sign-update: could not generate an Ed25519 key\n";
    return 1;
  }
  // The mask has to be set before the ofstream creates the file and is restored right after. This
  // keeps other file creation in the process unaffected.
  const mode_t old_mask = umask(077);  // the private key is readable by its owner only
  std::ofstream out(path, std::ios::binary);
  out << pair->private_pem;
  out.close();
  umask(old_mask);
  // The check comes after close(), so a failed flush is also reported.
  if (!out) {
    std::cerr << "sign-update: cannot write " << path << "\n";
    return 1;
  }
  // The public key is printed only once the private key has been stored.
  std::cout << pair->public_base64 << "\n";
  return 0;
}

int sign(const std::string& key_path, const std::string& version_utf8, const std::string& file, bool gbk_out) {
  std::string pem;
  if (!read_file(key_path, pem)) {
    std::cerr << "sign-update: cannot read the key " << key_path << "\n";
    return 1;
  }
  const auto digest = sha256_hex_of_file(file);
  if (!digest) {
    std::cerr << "sign-update: cannot read " << file << "\n";
    return 1;
  }
  // The client compares and signs the version as the manifest holds it: GBK bytes.
  const std::string version = text::utf8_to_gbk(version_utf8);
  // The signed text combines the GBK version with the file's hex digest. sign_text gives nothing
  // when the PEM does not hold an Ed25519 private key.
  const auto signature = updater::sign_text(pem, updater::signed_update_text(version, *digest));
  if (!signature) {
    std::cerr << "sign-update: " << key_path << " is not an Ed25519 private key\n";
    return 1;
  }
  const std::string field = updater::signature_field(*signature);
  // The field is built as GBK bytes. Without --gbk it is converted to UTF-8 for the terminal.
  std::cout << (gbk_out ? field : text::gbk_to_utf8(field)) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "keygen") return keygen(args[1]);
  if (!args.empty() && args[0] == "sign") {
    bool gbk_out = false;
    std::vector<std::string> rest;
    // "--gbk" may appear anywhere after "sign", even more than once. The other arguments keep
    // their order. For example, "sign k.pem --gbk 1.2 f" gives key "k.pem", version "1.2" and file
    // "f".
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--gbk") {
        gbk_out = true;
      } else {
        rest.push_back(args[i]);
      }
    }
    if (rest.size() == 3) return sign(rest[0], rest[1], rest[2], gbk_out);
  }
  return usage();
}
