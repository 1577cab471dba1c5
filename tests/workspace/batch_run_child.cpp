// A client process for the batch recovery tests: runs the batch queue of an account against
// the service with a signed-in cookie string, and ends itself with SIGKILL the moment a
// given step of the run has reached the disk (or never, with "none"). Says each part it is
// about to send: "COUNTED <file id> <part>".
//   batch_run_child <queue> <history> <origin> <cookies> <account> <step|none> <occurrence>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "web/service_api.h"
#include "workspace/batch/batch_run.h"
#include "workspace/history_store.h"

namespace {

using workspace::batch::BatchStep;

const char* step_name(BatchStep step) {
  switch (step) {
    case BatchStep::PartCounted: return "counted";
    case BatchStep::ResultStored: return "stored";
    case BatchStep::OutputWritten: return "output";
    case BatchStep::HistoryAdded: return "history";
    case BatchStep::FileFinished: return "finished";
  }
  return "";
}

class KillingView : public workspace::batch::BatchView {
 public:
  KillingView(std::string step, int occurrence) : step_(std::move(step)), left_(occurrence) {}
  void part_started(long long, int, int) override {}
  void file_changed(const workspace::batch::QueuedFile&) override {}
  void progress(long, long, std::chrono::milliseconds) override {}
  workspace::batch::ExistingOutput existing_output(const std::filesystem::path&) override {
    return workspace::batch::ExistingOutput::Overwrite;
  }
  void step(BatchStep step, long long file_id, int part) override {
    if (step == BatchStep::PartCounted) {
      std::printf("COUNTED %lld %d\n", file_id, part);
      std::fflush(stdout);
    }
    if (step_name(step) == step_ && --left_ == 0) ::raise(SIGKILL);
  }

 private:
  std::string step_;
  int left_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) return 2;
  web::service::override_origin_for_testing(argv[3]);
  shell::SessionState session;
  session.cookies.assign(argv[4]);
  session.is_vip.store(1);
  workspace::batch::BatchQueue queue(argv[1]);
  workspace::HistoryStore history(argv[2]);
  workspace::batch::BatchSettings settings;
  settings.account = argv[5];
  settings.mode = 2;
  workspace::batch::BatchControls controls;
  KillingView view(argv[6], std::atoi(argv[7]));
  const workspace::batch::RunOutcome outcome =
      workspace::batch::run_batch(queue, &history, session, settings, controls, view);
  std::printf("ENDED %d\n", static_cast<int>(outcome.end));
  return 0;
}
