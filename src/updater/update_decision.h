// What the start-up update check does with the manifest it fetched and the probe's answer.
#pragma once

#include <string>
#include <string_view>

#include "shell/install_kind.h"
#include "updater/manifest.h"

namespace updater {

enum class UpdateCheckDecision {
  ShowSignIn,           // the published version is ours or older: no update
  AskToUpdate,          // a newer, signed version is published: ask the user
  Offline,              // the connectivity probe failed
  ManifestUnavailable,  // online, but no manifest, or no well-formed version in it
  CannotVerify,         // a newer version without a usable signature: say so, go on with ours
  UsePackageManager,    // a newer version, but the package manager installed this copy: say
                        // that it brings updates, go on with ours
  CannotSwapHere,       // a newer, signed version, but the program's folder or file name is one
                        // the replacement script cannot carry: say so, go on with ours
};

// `swap_possible`: whether the replacement script can carry this program's place
// (updater::swap_possible), asked before anything is downloaded.
UpdateCheckDecision decide_update(const UpdateManifest& manifest, bool online, shell::InstallKind install,
                                  bool swap_possible);

// "软件版本已更新至：" + version + "，是否更新？" in GBK.
std::string update_question(std::string_view version);

}  // namespace updater
