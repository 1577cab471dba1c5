// The version check at start-up: fetch the manifest, test connectivity, compare versions and
// ask the user. It shows its own messages and question but ends nothing and opens no
// window: the program's conductor acts on the result.
#pragma once

#include <string>

#include "updater/manifest.h"

namespace updater {

struct UpdateCheckResult {
  enum class Outcome {
    Current,              // no update to take here (ours is current, or the newer one cannot
                          // be verified, comes through the package manager or cannot be
                          // swapped in where the program is): sign-in shows
    Accepted,             // another version is published and the user wants it
    Declined,             // the user does not want it: the program ends at once
    Offline,              // told to the user; the program ends
    ManifestUnavailable,  // told to the user; the program ends
  };
  Outcome outcome = Outcome::ManifestUnavailable;
  UpdateManifest update_manifest;  // the manifest as read, once
};

// What the network says: the manifest as fetched (empty when the fetch failed) and whether
// the connectivity probe passed.
struct UpdateFacts {
  std::string manifest_text;
  bool online = false;
};

// Fetches the manifest, then probes. Any thread: it only waits for the network.
UpdateFacts fetch_update_facts();

// Reads the manifest and decides; shows the messages and, for another version, asks
// "update now?". UI thread.
UpdateCheckResult settle_update_check(const UpdateFacts& facts);

// Both in turn, on the calling thread.
UpdateCheckResult run_update_check();

}  // namespace updater
