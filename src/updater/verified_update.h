// Fetches the program file the manifest names into "update.exe.tmp" and accepts it only when
// its signature verifies against the update key. Nothing is renamed here: a refused file is
// removed and the program file is never touched.
#pragma once

#include <filesystem>
#include <string>

#include "updater/download.h"
#include "updater/manifest.h"

namespace updater {

struct VerifiedUpdate {
  bool ok = false;
  std::string message;        // GBK text for the user when !ok
  std::filesystem::path download_path;  // folder + "/update.exe.tmp"
  std::string sha256_hex;     // of the verified file: checked again right before the swap
};

// `progress` is called after every chunk. The signature is checked with update_public_key().
VerifiedUpdate download_verified_update(const UpdateManifest& manifest, const std::filesystem::path& folder,
                                        const ProgressCallback& progress,
                                        const DownloadLimits& limits = {});

}  // namespace updater
