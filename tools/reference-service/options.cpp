/*
 * Turns the command line into Options. Each flag is matched by name, and flags that take a value
 * consume the next argument. After the loop, the required certificate and key are checked and the
 * signing key gets its default.
 */
#include "options.h"

#include <charconv>

namespace refsvc {
namespace {

bool parse_port(const std::string& text, int& port) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number in 0..65535, so "80x", "" and "70000" are rejected. 0 is
  // accepted and asks for a free port.
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) return false;
  port = value;
  return true;
}

}  // namespace

const char* usage() {
  return "usage: reference-service --https-port N --http-port M --cert server.pem --key server.key\n"
         "         [--release-dir DIR] [--signing-key update-signing.pem] [--manifest-version 2.3]\n"
         "         [--test-mode] [--data-dir DIR]\n"
         "  port 0 picks a free port; prints \"READY https=<port> http=<port>\" once both listen.\n";
}

std::optional<Options> parse_options(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the following argument as the value and advances i so the loop skips it. A flag given
    // last, with no value after it, fails.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--test-mode") {
      o.test_mode = true;
    } else if (arg == "--https-port" || arg == "--http-port") {
      if (!value(v)) return std::nullopt;
      if (!parse_port(v, arg == "--https-port" ? o.https_port : o.http_port)) {
        error = arg + ": not a port number: " + v;
        return std::nullopt;
      }
    } else if (arg == "--cert" || arg == "--key" || arg == "--release-dir" || arg == "--signing-key" ||
               arg == "--data-dir" || arg == "--manifest-version") {
      if (!value(v)) return std::nullopt;
      // A flag that is repeated keeps its last value.
      if (arg == "--cert") o.cert = v;
      else if (arg == "--key") o.key = v;
      else if (arg == "--release-dir") o.release_dir = v;
      else if (arg == "--signing-key") o.signing_key = v;
      else if (arg == "--data-dir") o.data_dir = v;
      else o.manifest_version = v;
    } else {
      error = "unknown argument: " + arg;
      return std::nullopt;
    }
  }
  if (o.cert.empty() || o.key.empty()) {
    error = "--cert and --key are required";
    return std::nullopt;
  }
  // Example: --cert certs/server.pem gives certs/update-signing.pem.
  if (o.signing_key.empty()) o.signing_key = o.cert.parent_path() / "update-signing.pem";
  return o;
}

}  // namespace refsvc
