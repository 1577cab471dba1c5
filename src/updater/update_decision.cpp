#include "updater/update_decision.h"

#include "updater/current_version.h"
#include "updater/manifest.h"
#include "web/codecs.h"

namespace updater {

UpdateCheckDecision decide_update(const UpdateManifest& manifest, bool online) {
  if (!online) return UpdateCheckDecision::Offline;
  const std::string& version = manifest.version;
  // An empty version means the manifest could not be fetched or read; offering an update
  // to "nothing" would only lead to a download that cannot start.
  if (version.empty()) return UpdateCheckDecision::ManifestUnavailable;
  if (version == current_version) return UpdateCheckDecision::ShowSignIn;
  return UpdateCheckDecision::AskToUpdate;
}

std::string update_question(std::string_view version) {
  return web::gbk("软件版本已更新至：") + std::string(version) + web::gbk("，是否更新？");
}

}  // namespace updater
