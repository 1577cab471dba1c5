/*
 * Loads the system CAs into a store: from the hashed folder when it holds any hashed file, and
 * from the bundle file when the folder has none or the named file is not the default bundle.
 */
#include "web/system_ca_store.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace web::http {

namespace {

std::string setting_or_default(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // A variable that is set but empty counts as unset.
  return value != nullptr && *value != '\0' ? value : fallback;
}

// "1a2b3c4d.0": eight hexadecimal digits, a dot and a decimal counter.
bool is_hashed_name(std::string_view name) {
  // "1a2b3c4d.10" passes, while "1a2b3c4d" (too short) and "1a2b3c4g.0" (not hexadecimal) fail.
  if (name.size() < 10 || name[8] != '.') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i == 8) continue;
    const auto c = static_cast<unsigned char>(name[i]);
    if (i < 8 ? !std::isxdigit(c) : !std::isdigit(c)) return false;
  }
  return true;
}

}  // namespace

bool has_hashed_certificates(const std::string& folder) {
  std::error_code error;
  // An iteration error ends the search, so a missing or unreadable folder counts as holding none.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (is_hashed_name(it->path().filename().string())) return true;
  }
  return false;
}

void add_system_ca_certificates(X509_STORE* store) {
  const std::string folder = setting_or_default(X509_get_default_cert_dir_env(), X509_get_default_cert_dir());
  const std::string file = setting_or_default(X509_get_default_cert_file_env(), X509_get_default_cert_file());
  const bool folder_usable = has_hashed_certificates(folder);
  if (folder_usable) X509_STORE_load_path(store, folder.c_str());
  // The default bundle holds what the system's folder holds; a file named instead may not.
  std::error_code error;
  // Only when both paths name the same existing file is this true. If either is missing, error is
  // set and the bundle gets loaded.
  const bool default_bundle = std::filesystem::equivalent(file, X509_get_default_cert_file(), error) && !error;
  if (!folder_usable || !default_bundle) X509_STORE_load_file(store, file.c_str());
}

}  // namespace web::http
