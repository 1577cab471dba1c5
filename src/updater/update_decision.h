// What the start-up update check does with the manifest it fetched and the probe's answer.
#pragma once

#include <string>
#include <string_view>

#include "updater/manifest.h"

namespace updater {

enum class UpdateCheckDecision {
  ShowSignIn,           // the published version is ours or older: no update
  AskToUpdate,          // a newer version is published: ask the user
  Offline,              // the connectivity probe failed
  ManifestUnavailable,  // online, but no manifest, or no well-formed version in it
};

UpdateCheckDecision decide_update(const UpdateManifest& manifest, bool online);

// "软件版本已更新至：" + version + "，是否更新？" in GBK.
std::string update_question(std::string_view version);

}  // namespace updater
