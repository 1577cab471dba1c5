#include "updater/gui/update_check_flow.h"

#include "shell/gui/message_box.h"
#include "shell/program_end.h"
#include "shell/session_state.h"
#include "shell/text.h"
#include "updater/gui/update_window.h"
#include "updater/manifest.h"
#include "updater/update_decision.h"
#include "updater/update_messages.h"
#include "updater/update_origins.h"
#include "updater/url_reader.h"

namespace updater {
namespace {

// Each fetch gives up after this long per phase (connecting, then waiting for bytes).
constexpr int kPhaseTimeoutSeconds = 15;

}  // namespace

UpdateCheckOutcome run_update_check() {
  // The manifest is fetched first, whether or not the probe then passes.
  const UrlReadResult manifest = read_url(manifest_url(), kPhaseTimeoutSeconds);
  shell::update_manifest() = text::bytes_to_text(manifest.body);
  const bool online = probe_connectivity(connectivity_probe_url(), kPhaseTimeoutSeconds);

  switch (decide_update(shell::update_manifest(), online)) {
    case UpdateCheckDecision::ShowSignIn:
      return UpdateCheckOutcome::ShowSignIn;
    case UpdateCheckDecision::Offline:
      shell::info_box(messages::offline());
      shell::end_program();
    case UpdateCheckDecision::ManifestUnavailable:
      shell::info_box(messages::manifest_unavailable());
      shell::end_program();
    case UpdateCheckDecision::AskToUpdate:
      break;
  }
  const std::string version = read_manifest(shell::update_manifest()).version;
  const shell::BoxAnswer answer = shell::show_box(
      shell::BoxRequest{update_question(version), {}, shell::BoxButtons::YesNo, shell::BoxIcon::None});
  if (answer != shell::BoxAnswer::Yes) shell::force_exit();

  auto* window = new UpdateWindow;
  window->show();
  return UpdateCheckOutcome::UpdateWindowOpened;
}

}  // namespace updater
