/*
 * Downloads the program file named by the manifest into the fixed download name and accepts it
 * only after an Ed25519 check over the version and the SHA-256 gathered during the download. Every
 * refusal removes the download and returns a GBK message; success returns the hash, which
 * start_installer checks again right before the swap.
 */
#include "updater/verified_update.h"

#include <system_error>

#include "updater/http_url.h"
#include "updater/manifest.h"
#include "updater/update_messages.h"
#include "updater/update_origins.h"
#include "updater/update_signature.h"
#include "updater/swap_script.h"

namespace updater {

VerifiedUpdate download_verified_update(const UpdateManifest& manifest, const std::filesystem::path& folder,
                                        const ProgressCallback& progress, const DownloadLimits& limits) {
  VerifiedUpdate update;
  // Set before any early return, so callers always know where the download would be.
  update.download_path = folder / kDownloadFileName;
  // A non-HTTP address is refused before any network use or file creation.
  if (!is_http_url(manifest.download_url)) {
    update.message = messages::cannot_open_url();
    return update;
  }
  // Refused before any byte is fetched: an unsigned file can never be accepted.
  if (manifest.signature.empty()) {
    update.message = messages::signature_missing();
    return update;
  }
  const DownloadResult download =
      download_to_file(manifest.download_url, update.download_path, progress, 0, false, limits);
  if (!download.ok()) {
    // Never resumed later: a part of the file is of no use beside the program.
    std::error_code ignored;
    std::filesystem::remove(update.download_path, ignored);
    update.message = download.message();
    return update;
  }
  // Uses the hash computed while the bytes streamed in, so the file is not read again here.
  const SignatureCheck check = check_update_signature(update_public_key(), manifest.signature,
                                                      manifest.version, download.sha256_hex);
  if (check != SignatureCheck::Valid) {
    std::error_code ignored;
    std::filesystem::remove(update.download_path, ignored);
    update.message = check == SignatureCheck::Missing ? messages::signature_missing()
                                                      : messages::signature_invalid();
    return update;
  }
  update.ok = true;
  // Kept so the file can be hashed again and compared just before it replaces the program.
  update.sha256_hex = download.sha256_hex;
  return update;
}

}  // namespace updater
