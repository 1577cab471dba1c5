// The two plain-HTTP reads of the start-up check: the manifest and the connectivity probe.
#pragma once

#include <cstddef>
#include <string>

namespace updater {

struct UrlReadResult {
  bool opened = false;  // a response arrived (any status)
  long status = 0;
  std::string body;     // whatever the status; empty when nothing arrived
};

// The manifest is a few lines of text: a reply body longer than this is no manifest.
inline constexpr std::size_t kMaxManifestBytes = 64 * 1024;

// GET over HTTP/1.0 with the old browser agent, "Accept: */*", no cache and a direct
// connection (proxy settings are ignored). A fragment is not sent. Each phase (connect,
// then the wait between bytes) gives up after `timeout_s` seconds, and the whole read after
// twice that. A body over `max_bytes` ends the read as a failure (empty body).
UrlReadResult read_url(const std::string& url, int timeout_s = 15, std::size_t max_bytes = kMaxManifestBytes);

// True when the probe address answers with any HTTP response. Uses the agent "test" and the
// system's proxy settings (the usual proxy environment variables).
bool probe_connectivity(const std::string& url, int timeout_s = 15);

}  // namespace updater
