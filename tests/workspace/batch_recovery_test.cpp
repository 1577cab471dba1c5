// The batch survives a crash at any step of a paid request: a client process runs the queue
// and is ended with SIGKILL right after a step reached the disk (or while the service holds
// its reply), then the next run goes on from the queue. No part whose result was stored is
// paid again, no result is lost, every output is whole and the history has one entry per file.
#include <gtest/gtest.h>

#include <thread>

#include "../shell/child_process.h"
#include "batch_test_support.h"
#include "signed_in_session.h"
#include "support/reference_service.h"
#include "support/temp_folder.h"
#include "web/service_api.h"
#include "workspace/batch/batch_run.h"
#include "workspace/batch/output_naming.h"
#include "workspace/history_store.h"

namespace {

namespace fs = std::filesystem;
using workspace::batch::FileState;

class QuietView : public workspace::batch::BatchView {
 public:
  void part_started(long long, int, int) override {}
  void file_changed(const workspace::batch::QueuedFile&) override {}
  void progress(long, long, std::chrono::milliseconds) override {}
  workspace::batch::ExistingOutput existing_output(const fs::path&) override {
    ++asked;
    return workspace::batch::ExistingOutput::Skip;
  }
  int asked = 0;
};

struct KillCase {
  const char* name;
  const char* step;      // the step after which the child is killed; "reply" while the reply is held
  int occurrence;        // the how-manieth time that step is reached
  int repaid_part;       // the request (in order) paid a second time, or -1
};

class BatchRecovery : public ::testing::TestWithParam<KillCase> {};

TEST_P(BatchRecovery, aKillAtAnyStepLosesNoResultAndPaysNoStoredPartAgain) {
  const KillCase& c = GetParam();
  testsupport::ReferenceService svc;
  web::service::override_origin_for_testing(svc.origin());
  auto session = workspace_test::new_signed_in_session(svc, testsupport::kVipUser, testsupport::kVipPassword);
  testsupport::TempFolder folder("batch-recovery");
  ASSERT_TRUE(folder.ok());
  const std::string queue_path = (folder.path() / "batch.sqlite").string();
  const std::string history_path = (folder.path() / "history.sqlite").string();

  // A long file in three parts and a short one: four requests, in this order.
  const fs::path long_file = folder.path() / "long.txt";
  const fs::path short_file = folder.path() / "short.txt";
  batch_test::write_bytes(long_file, batch_test::article_of(4500));
  batch_test::write_bytes(short_file, batch_test::article_of(300));
  std::vector<long long> ids;
  std::vector<long> request_points;
  {
    workspace::batch::BatchQueue queue(queue_path);
    ids = batch_test::enqueue(queue, "vip", {long_file, short_file});
    for (const long long id : ids) {
      for (const auto& part : queue.parts(id))
        request_points.push_back(workspace::batch::request_points(text::char_count(part.text)));
    }
  }
  ASSERT_EQ(request_points.size(), 4u);
  long cost = 0;
  for (const long p : request_points) cost += p;
  const long points_before = svc.points("vip");

  {
    const bool hold_reply = std::string(c.step) == "reply";
    if (hold_reply) svc.set_fault(web::service::kRewriteVip.path, "slow", 60, 1, 0, c.occurrence - 1);
    testshell::ChildProcess child(BATCH_RUN_CHILD, {queue_path, history_path, svc.origin(), session->cookies.snapshot(),
                                                    "vip", hold_reply ? "none" : c.step, std::to_string(c.occurrence)});
    if (hold_reply) {
      // The held request is charged as soon as the service takes it: kill the client then.
      long charged_until = 0;
      for (int i = 0; i < c.occurrence; ++i) charged_until += request_points[static_cast<std::size_t>(i)];
      for (int waited = 0; svc.points("vip") != points_before - charged_until && waited < 3000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_EQ(svc.points("vip"), points_before - charged_until);
      ::kill(child.pid(), SIGKILL);
    }
    const std::optional<testshell::Ending> ending = child.wait_for_end(std::chrono::seconds(60));
    ASSERT_TRUE(ending.has_value());
    EXPECT_EQ(ending->signal, SIGKILL) << child.read_rest();
    svc.clear_faults();
  }

  // The next sign-in: the offer counts what is left, and the run goes on.
  workspace::batch::BatchQueue queue(queue_path);
  workspace::HistoryStore history(history_path);
  EXPECT_GE(queue.unfinished_count("vip"), 1);
  workspace::batch::BatchSettings settings;
  settings.account = "vip";
  settings.mode = 2;
  workspace::batch::BatchControls controls;
  QuietView view;
  EXPECT_EQ(workspace::batch::run_batch(queue, &history, *session, settings, controls, view).end,
            workspace::batch::RunEnd::Finished);
  EXPECT_EQ(view.asked, 0) << "its own output, written before the kill, is no writer's file";

  const long repaid = c.repaid_part >= 0 ? request_points[static_cast<std::size_t>(c.repaid_part)] : 0;
  EXPECT_EQ(svc.points("vip"), points_before - cost - repaid);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto file = queue.file(ids[i]);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->state, FileState::Done) << file->message;
    std::string joined;
    for (const auto& part : queue.parts(ids[i])) {
      ASSERT_TRUE(part.result.has_value());
      joined += *part.result;
    }
    const fs::path source = i == 0 ? long_file : short_file;
    EXPECT_EQ(batch_test::read_bytes(workspace::batch::output_path(source, {})),
              workspace::batch::encode_text_file(text::multibyte_to_wide(joined, text::kCodePageGbk), file->format));
  }
  EXPECT_EQ(history.list("vip", {}, 50).size(), 2u);
  EXPECT_EQ(queue.unfinished_count("vip"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, BatchRecovery,
    ::testing::Values(KillCase{"counted_first", "counted", 1, -1}, KillCase{"counted_second", "counted", 2, -1},
                      KillCase{"reply_held_second", "reply", 2, 1}, KillCase{"stored_second", "stored", 2, -1},
                      KillCase{"stored_last_of_file", "stored", 3, -1}, KillCase{"output_written", "output", 1, -1},
                      KillCase{"history_added", "history", 1, -1}, KillCase{"file_finished", "finished", 1, -1},
                      KillCase{"last_output", "output", 2, -1}),
    [](const ::testing::TestParamInfo<KillCase>& kill_case) { return std::string(kill_case.param.name); });

}  // namespace
