// The update manifest as it arrives, and what the start-up check decides on it. Any bytes
// must be read without a crash; every field read is the text between its marker and the
// first closing marker after it, as found in the manifest; the decision follows the
// version: offline only without the probe, an update offered only for a well-formed,
// signed version newer than ours in a portable copy (a newer unsigned one cannot be
// verified, and a package-managed copy points to the package manager), no update for a
// well-formed one that is not newer, the manifest unavailable otherwise. The version order itself must be an order: a version equals
// itself and itself with ".0" added, and swapping the two sides turns the sign.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "shell/text.h"
#include "updater/current_version.h"
#include "updater/manifest.h"
#include "updater/update_decision.h"
#include "updater/update_signature.h"
#include "updater/version_order.h"

namespace {

using fuzz::require;

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The field, when found, stands in the manifest right after its marker and before the
// closing marker.
void check_field(std::string_view manifest, const std::string& marker, const std::string& value) {
  if (value.empty()) return;
  require(value.size() <= manifest.size());
  const std::string framed = marker + value + updater::field_end_marker();
  require(manifest.find(framed) != std::string_view::npos);
}

void check_order(std::string_view a, std::string_view b) {
  using updater::compare_versions;
  require(sign(compare_versions(a, b)) == -sign(compare_versions(b, a)));
  require(compare_versions(a, a) == 0);
  const std::string longer = std::string(a) + ".0";
  if (updater::is_well_formed_version(a) && updater::is_well_formed_version(longer)) {
    require(compare_versions(a, longer) == 0);
    require(sign(compare_versions(longer, b)) == sign(compare_versions(a, b)));
  }
  const std::string bigger = std::string(a) + ".1";
  if (updater::is_well_formed_version(a) && updater::is_well_formed_version(bigger)) {
    require(compare_versions(bigger, a) > 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string manifest_text = text::bytes_to_text(input);
  const updater::UpdateManifest manifest = updater::read_manifest(manifest_text);
  check_field(manifest_text, updater::version_marker(), manifest.version);
  check_field(manifest_text, updater::notes_marker(), manifest.notes);
  check_field(manifest_text, updater::download_url_marker(), manifest.download_url);
  check_field(manifest_text, updater::signature_marker(), manifest.signature);

  using shell::InstallKind;
  using updater::UpdateCheckDecision;
  const bool well_formed = updater::is_well_formed_version(manifest.version);
  const bool newer = well_formed && updater::compare_versions(manifest.version, updater::current_version()) > 0;
  for (const InstallKind install : {InstallKind::Portable, InstallKind::PackageManaged}) {
    for (const bool swap_possible : {true, false}) {
      require(updater::decide_update(manifest, false, install, swap_possible) == UpdateCheckDecision::Offline);
      switch (updater::decide_update(manifest, true, install, swap_possible)) {
        case UpdateCheckDecision::AskToUpdate:
          require(newer && install == InstallKind::Portable && updater::is_well_formed_signature(manifest.signature) &&
                  swap_possible);
          require(updater::update_question(manifest.version).find(manifest.version) != std::string::npos);
          break;
        case UpdateCheckDecision::CannotVerify:
          require(newer && install == InstallKind::Portable && !updater::is_well_formed_signature(manifest.signature));
          break;
        case UpdateCheckDecision::CannotSwapHere:
          require(newer && install == InstallKind::Portable && updater::is_well_formed_signature(manifest.signature) &&
                  !swap_possible);
          break;
        case UpdateCheckDecision::UsePackageManager:
          require(newer && install == InstallKind::PackageManaged);
          break;
        case UpdateCheckDecision::ShowSignIn:
          require(well_formed && !newer);
          break;
        case UpdateCheckDecision::ManifestUnavailable:
          require(!well_formed);
          break;
        case UpdateCheckDecision::Offline:
          require(false);
          break;
      }
    }
  }
  if (well_formed) {
    require(manifest.version.size() <= updater::kMaxVersionBytes);
    require(manifest.version.find_first_not_of("0123456789.") == std::string::npos);
  }

  // The order on the published version, the current one and the raw input's first part.
  const std::string_view other = input.substr(0, std::min<size_t>(input.size(), 64));
  check_order(manifest.version, updater::current_version());
  check_order(manifest.version, other);
  check_order(other, updater::current_version());

  // A field written the way a release writes it reads back (Base64 is plain ASCII).
  if (std::all_of(manifest.signature.begin(), manifest.signature.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    require(updater::read_manifest(updater::signature_field(manifest.signature)).signature == manifest.signature);
  }
  return 0;
}
