#include "updater/update_decision.h"

#include "shell/code_pages.h"
#include "shell/program_log.h"
#include "updater/current_version.h"
#include "updater/manifest.h"
#include "updater/update_signature.h"
#include "updater/version_order.h"

namespace updater {

namespace {

const char* decision_name(UpdateCheckDecision decision) {
  switch (decision) {
    case UpdateCheckDecision::ShowSignIn: return "current";
    case UpdateCheckDecision::AskToUpdate: return "ask to update";
    case UpdateCheckDecision::Offline: return "offline";
    case UpdateCheckDecision::ManifestUnavailable: return "manifest unavailable";
    case UpdateCheckDecision::CannotVerify: return "cannot verify";
    case UpdateCheckDecision::UsePackageManager: return "package manager";
    case UpdateCheckDecision::CannotSwapHere: return "cannot swap here";
  }
  return "unknown";
}

// The published version as the log shows it: outside input, so only a short run of the
// characters a version has.
std::string loggable_version(const std::string& version) {
  std::string shown;
  for (const char c : version.substr(0, 32)) shown += (c >= '0' && c <= '9') || c == '.' ? c : '?';
  return shown;
}

UpdateCheckDecision decide(const UpdateManifest& manifest, bool online, shell::InstallKind install,
                           bool swap_possible) {
  if (!online) return UpdateCheckDecision::Offline;
  const std::string& version = manifest.version;
  // No version, or one that is not dotted numbers, means the manifest could not be read;
  // offering an update to it would only lead to a download that cannot start.
  if (!is_well_formed_version(version)) return UpdateCheckDecision::ManifestUnavailable;
  // Only a newer version is offered: an older release, however well signed, would take the
  // user back to whatever it had wrong.
  if (compare_versions(version, current_version()) <= 0) return UpdateCheckDecision::ShowSignIn;
  // The package manager verifies and installs its own packages; this copy never replaces
  // itself, so the manifest's signature does not matter here.
  if (install == shell::InstallKind::PackageManaged) return UpdateCheckDecision::UsePackageManager;
  // A "Yes" to an update that carries no usable signature could only end in a refused download.
  if (!is_well_formed_signature(manifest.signature)) return UpdateCheckDecision::CannotVerify;
  // A download that could never be swapped in would be offered again at every start. Asked
  // after the signature: moving the program helps only with an update it could then take.
  if (!swap_possible) return UpdateCheckDecision::CannotSwapHere;
  return UpdateCheckDecision::AskToUpdate;
}

}  // namespace

UpdateCheckDecision decide_update(const UpdateManifest& manifest, bool online, shell::InstallKind install,
                                  bool swap_possible) {
  const UpdateCheckDecision decision = decide(manifest, online, install, swap_possible);
  shell::log_info("update", std::string("decision: ") + decision_name(decision) + ", ours " + current_version() +
                                ", published " + loggable_version(manifest.version) + (online ? "" : ", offline"));
  return decision;
}

std::string update_question(std::string_view version) {
  return text::gbk("软件版本已更新至：") + version_to_show(version) + text::gbk("，是否更新？");
}

}  // namespace updater
