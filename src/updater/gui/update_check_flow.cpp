/*
 * Runs the start-up update check in two halves. fetch_update_facts gathers the manifest text and a
 * connectivity answer from the network. settle_update_check reads the manifest, asks decide_update
 * what to do and turns the decision into an outcome. Every decision except ShowSignIn and
 * AskToUpdate shows its own box, and only AskToUpdate asks the user yes or no. run_update_check
 * runs both halves on the calling thread.
 */
#include "updater/gui/update_check_flow.h"

#include "shell/gui/message_box.h"
#include "shell/install_kind.h"
#include "shell/text.h"
#include "updater/program_place.h"
#include "updater/swap_names.h"
#include "updater/update_decision.h"
#include "updater/update_messages.h"
#include "updater/update_origins.h"
#include "updater/url_reader.h"

namespace updater {
namespace {

// Each fetch gives up after this long per phase (connecting, then waiting for bytes).
constexpr int kPhaseTimeoutSeconds = 15;

using Outcome = UpdateCheckResult::Outcome;

}  // namespace

UpdateFacts fetch_update_facts() {
  UpdateFacts facts;
  // The manifest is fetched first, whether or not the probe then passes.
  facts.manifest_text = text::bytes_to_text(read_url(manifest_url(), kPhaseTimeoutSeconds).body);
  facts.online = probe_connectivity(connectivity_probe_url(), kPhaseTimeoutSeconds);
  return facts;
}

UpdateCheckResult run_update_check() { return settle_update_check(fetch_update_facts()); }

UpdateCheckResult settle_update_check(const UpdateFacts& facts) {
  UpdateCheckResult result;
  result.update_manifest = read_manifest(facts.manifest_text);
  const bool online = facts.online;

  // Whether the update can be swapped in where the program would be updated feeds the decision
  // before any box shows.
  const bool swappable = swap_possible(program_place_to_update());
  switch (decide_update(result.update_manifest, online, shell::install_kind(), swappable)) {
    // ShowSignIn shows no box and reports Current.
    case UpdateCheckDecision::ShowSignIn:
      result.outcome = Outcome::Current;
      return result;
    case UpdateCheckDecision::CannotVerify:
      shell::info_box(messages::cannot_verify(result.update_manifest.version));
      result.outcome = Outcome::Current;
      return result;
    case UpdateCheckDecision::CannotSwapHere:
      shell::info_box(messages::cannot_swap_here());
      result.outcome = Outcome::Current;
      return result;
    case UpdateCheckDecision::UsePackageManager:
      shell::info_box(messages::use_package_manager(result.update_manifest.version));
      result.outcome = Outcome::Current;
      return result;
    // Offline and ManifestUnavailable keep outcomes of their own; every other refusal maps to
    // Current.
    case UpdateCheckDecision::Offline:
      shell::info_box(messages::offline());
      result.outcome = Outcome::Offline;
      return result;
    case UpdateCheckDecision::ManifestUnavailable:
      shell::info_box(messages::manifest_unavailable());
      result.outcome = Outcome::ManifestUnavailable;
      return result;
    case UpdateCheckDecision::AskToUpdate:
      break;
  }
  const shell::BoxAnswer answer = shell::show_box(shell::BoxRequest{
      update_question(result.update_manifest.version), {}, shell::BoxButtons::YesNo, shell::BoxIcon::None});
  // Any answer but Yes counts as Declined.
  result.outcome = answer == shell::BoxAnswer::Yes ? Outcome::Accepted : Outcome::Declined;
  return result;
}

}  // namespace updater
