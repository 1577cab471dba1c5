// Command line of the reference service.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace refsvc {

struct Options {
  int https_port = 8443;
  int http_port = 8080;
  std::filesystem::path cert;
  std::filesystem::path key;
  std::filesystem::path release_dir;
  std::filesystem::path signing_key;  // default: update-signing.pem beside the certificate
  std::string manifest_version = "2.3";
  bool test_mode = false;
  std::filesystem::path data_dir;
};

// Parses argv; on a bad command line returns nothing and puts the reason in `error`.
std::optional<Options> parse_options(int argc, char** argv, std::string& error);
const char* usage();

}  // namespace refsvc
