/*
 * Hashes path and origin with FNV-1a into a fixed prefix plus sixteen hex digits.
 */
#include "shell/single_instance.h"

#include <cstdint>
#include <cstdio>

namespace shell {

std::string instance_key(const std::string& program_path, const std::string& service_origin) {
  // FNV-1a: a stable short name, not a secret.
  std::uint64_t hash = 14695981039346656037ull;
  // The newline keeps path "ab" with origin "c" apart from path "a" with origin "bc".
  for (const char c : program_path + '\n' + service_origin) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("rewrite-client-") + hex;
}

}  // namespace shell
