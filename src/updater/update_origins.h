// Where the updater looks: the update origin, the connectivity probe and the key that
// update files must be signed with. Build constants; tests may point the origin and the
// probe elsewhere.
#pragma once

#include <string>

namespace updater {

std::string update_origin();
std::string connectivity_probe_url();
// Base64 of the 32 raw bytes of the Ed25519 public key.
std::string update_public_key();

// The manifest's address: the update origin followed by "/gx.txt".
std::string manifest_url();

// Replaces the build-time origin and probe for the rest of the process (tests).
void override_origins_for_testing(const std::string& update_origin, const std::string& probe_url);

}  // namespace updater
