// The version check that runs while the sign-in window is being created.
#pragma once

namespace updater {

enum class UpdateCheckOutcome {
  ShowSignIn,          // the published version is ours: show the sign-in window
  UpdateWindowOpened,  // the user accepted an update: the update window replaces sign-in
};

// Fetches the manifest into shell::update_manifest(), tests connectivity and compares the
// published version with ours. Offline, or without a readable manifest, it tells the user
// and ends the program; declining the update ends it by the forced exit. So it returns only
// with one of the two outcomes above. Runs on the UI thread and blocks it meanwhile.
UpdateCheckOutcome run_update_check();

}  // namespace updater
