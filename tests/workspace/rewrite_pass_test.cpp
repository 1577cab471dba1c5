// One rewrite pass against the reference service over HTTPS, seen through a recording view
// in place of the window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/code_pages.h"
#include "shell/session_state.h"
#include "signed_in_session.h"
#include "support/http_fetch.h"
#include "support/reference_service.h"
#include "web/codecs.h"
#include "web/json_text.h"
#include "web/reply_readers.h"
#include "web/service_api.h"
#include "workspace/rewrite.h"
#include "workspace/session_checks.h"

namespace {

using text::gbk;

// The window's controls as plain values, safe to read and write from any thread.
class RecordingView : public workspace::RewriteView {
  // Runs f while holding mutex_ and returns whatever f returns, so each callback changes the
  // recorded fields as one step.
  template <typename F>
  auto locked(F&& f) {
    std::lock_guard lock(mutex_);
    return f();
  }

 public:
  // The mode is kept in two places: inside input_, which is handed to the worker, and in the
  // atomic mode_, which the worker reads through selected_mode() and a test may change while the
  // pass runs.
  RecordingView(shell::SessionState& session, std::string article, int mode)
      : session_(session), input_{std::move(article), mode, nullptr}, mode_(mode) {}

  // Each read is counted, so a test can wait until the worker has asked for the mode before
  // changing it.
  int selected_mode() override {
    mode_reads_.fetch_add(1);
    return mode_.load();
  }
  void mark_results_old() override {
    locked([&] { marked_old_ = true; });
  }
  // The third argument is ignored, because the tests check only the two texts.
  void show_result(const std::string& before, const std::string& after, int) override {
    locked([&] {
      before_ = before;
      after_ = after;
    });
  }
  // A failure with an empty link adds a message but no URL, so urls_ counts only the failures that
  // offer a page to open.
  void show_failure(const std::string& message, const std::string& url) override {
    locked([&] {
      messages_.push_back(message);
      if (!url.empty()) urls_.push_back(url);
    });
  }
  // The counts are taken from whatever before_ and after_ hold at the end. A failed pass that
  // never called show_result therefore still counts the earlier result.
  void finish(const std::string& status) override {
    locked([&] {
      before_count_ = workspace::result_count_caption(before_);
      after_count_ = workspace::result_count_caption(after_);
      status_ = status;
    });
  }

  // The worker runs on the calling thread and returns when the pass is over. A test that needs
  // concurrency starts it on a std::thread of its own.
  void run() { workspace::rewrite_worker(session_, input_, *this); }
  void select(int mode) { mode_.store(mode); }
  int mode_reads() const { return mode_reads_.load(); }

  // These fields are public so tests can read them after run() returns or the thread is joined.
  std::string before_, after_, before_count_, after_count_, status_;
  bool marked_old_ = false;
  std::vector<std::string> messages_, urls_;

 private:
  std::mutex mutex_;
  shell::SessionState& session_;
  workspace::RewriteInput input_;
  std::atomic<int> mode_;
  std::atomic<int> mode_reads_{0};
};

// The fixture holds one reference service for the whole suite, so any points or faults a test
// changes carry over to later tests unless that test puts them back.
class RewritePass : public ::testing::Test {
 protected:
  // Pointing the service origin at the local reference service makes every workspace request in
  // the suite go there.
  static void SetUpTestSuite() {
    svc_ = new testsupport::ReferenceService;
    web::service::override_origin_for_testing(svc_->origin());
  }
  static void TearDownTestSuite() {
    delete svc_;
    svc_ = nullptr;
  }

  // What the service answers for this article and mode, asked directly with the session's
  // cookies (the service's rewrite is deterministic).
  std::string service_rewrite(const std::string& article, int mode) const {
    // This always posts to the VIP rewrite path with the same body the worker builds, which gives
    // the expected text to compare against.
    testsupport::FetchRequest request;
    request.method = "POST";
    request.url = svc_->origin() + web::service::kRewriteVip.path;
    request.body = workspace::rewrite_body(article, mode);
    request.cookie = session_.cookies.snapshot();
    const std::string body = testsupport::fetch(request).body;
    return web::decode_u_escapes(web::json_string_between(body, "\"text\":\"", "\"}"));
  }

  // A fresh record for each test, signed in by the test itself.
  shell::SessionState session_;
  static testsupport::ReferenceService* svc_;
};

testsupport::ReferenceService* RewritePass::svc_ = nullptr;

TEST_F(RewritePass, VipPassShowsSourceAndServiceRewriteWithCounts) {
  // Each test signs in on its own, so session_ starts every test with fresh cookies.
  workspace_test::sign_in_session(session_, *svc_, testsupport::kVipUser, testsupport::kVipPassword);
  ASSERT_EQ(session_.is_vip.load(), 1);
  const std::string article = gbk("今天天气很好，我们一起去公园散步。abc 中文");

  RecordingView view(session_, article, 2);
  view.run();

  const std::string expected = service_rewrite(article, 2);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(view.before_, article);
  EXPECT_EQ(view.after_, expected);
  EXPECT_NE(view.after_, article);
  EXPECT_EQ(view.before_count_, std::to_string(text::char_count(article)));
  // Each character counts one, punctuation and spaces included: 今天天气很好 (6) + ， (1) + 我们一起去公园散步 (9)
  // + 。 (1) + abc (3) + space (1) + 中文 (2) = 23.
  EXPECT_EQ(view.before_count_, "23");
  EXPECT_EQ(view.after_count_, std::to_string(text::char_count(expected)));
  EXPECT_EQ(view.status_, workspace::status_succeeded());
  EXPECT_TRUE(view.messages_.empty());
  EXPECT_TRUE(view.urls_.empty());
}

TEST_F(RewritePass, AQuotedBraceInTheTextComesBackWhole) {
  workspace_test::sign_in_session(session_, *svc_, testsupport::kVipUser, testsupport::kVipPassword);
  // The article holds a quote followed by a closing brace, which is the same pair that ends the
  // reply's value, so the reply must be read with escapes taken into account.
  const std::string article = gbk("配置写成 {\"mode\":\"v3\"} 之后，他说：\"}\" 就是结尾。");
  RecordingView view(session_, article, 2);
  view.run();
  EXPECT_EQ(view.status_, workspace::status_succeeded());
  EXPECT_EQ(view.after_, service_rewrite(article, 2));
  EXPECT_NE(view.after_.find("{\"mode\":\"v3\"}"), std::string::npos) << text::gbk_to_utf8(view.after_);
  EXPECT_NE(view.after_.find(gbk("就是结尾")), std::string::npos) << text::gbk_to_utf8(view.after_);
}

TEST_F(RewritePass, RegisteredMemberWithoutPointsIsRefusedAndSentToTheHomePage) {
  workspace_test::sign_in_session(session_, *svc_, testsupport::kDemoUser, testsupport::kDemoPassword);
  ASSERT_EQ(session_.is_vip.load(), 0);
  // With zero points, the standard endpoint refuses the request.
  svc_->set_points(testsupport::kDemoUser, 0);

  RecordingView view(session_, gbk("没有积分的文章"), 0);
  // Calling show_result before the pass stands in for a result already on screen, so the test can
  // see whether the refusal clears it.
  view.show_result("stale", "stale", 0);  // an earlier pass's result
  view.run();

  ASSERT_EQ(view.messages_.size(), 1u);
  // The message names the service's host (as the test reaches it: an address, or localhost on Windows).
  const std::string host = svc_->origin().substr(std::string("https://").size(),
                                                 svc_->origin().rfind(':') - std::string("https://").size());
  EXPECT_EQ(view.messages_[0], gbk("伪原创失败，可能是积分不足导致请前往") + host + gbk("充值积分！"));
  ASSERT_EQ(view.urls_.size(), 1u);
  EXPECT_EQ(view.urls_[0], svc_->origin());
  // The earlier result stays in the boxes: the pass only marked it as old.
  EXPECT_TRUE(view.marked_old_);
  EXPECT_EQ(view.before_, "stale");
  EXPECT_EQ(view.after_, "stale");
  // The count is 5 because finish() counted the five characters of "stale", which were still in
  // the boxes.
  EXPECT_EQ(view.before_count_, "5");
  EXPECT_EQ(view.after_count_, "5");
  EXPECT_EQ(view.status_, workspace::status_failed());
  // The points are put back because the suite shares the service with the other tests.
  svc_->set_points(testsupport::kDemoUser, 50);
}

TEST_F(RewritePass, NoReplyIsReportedAsSuchAndOpensNoBrowser) {
  workspace_test::sign_in_session(session_, *svc_, testsupport::kVipUser, testsupport::kVipPassword);
  const long points_before = svc_->points(testsupport::kVipUser);
  // The "break" fault makes the VIP endpoint send no reply.
  svc_->set_fault(web::service::kRewriteVip.path, "break");
  RecordingView view(session_, gbk("断线的文章"), 0);
  view.run();
  ASSERT_EQ(view.messages_.size(), 1u);
  EXPECT_EQ(view.messages_[0], gbk("无法连接到服务器，请检查网络后重试。"));
  EXPECT_TRUE(view.urls_.empty());
  EXPECT_EQ(view.status_, workspace::status_failed());
  // With no reply, no points are charged.
  EXPECT_EQ(svc_->points(testsupport::kVipUser), points_before);
}

TEST_F(RewritePass, RegisteredMemberInV1GetsTheStandardEndpointResult) {
  workspace_test::sign_in_session(session_, *svc_, testsupport::kDemoUser, testsupport::kDemoPassword);
  svc_->set_points(testsupport::kDemoUser, 50);
  const std::string article = gbk("我们一起去公园散步。");
  RecordingView view(session_, article, 0);
  view.run();
  EXPECT_EQ(view.status_, workspace::status_succeeded());
  EXPECT_EQ(view.before_, article);
  // Only one point is charged, for the single request to the standard endpoint.
  EXPECT_FALSE(view.after_.empty());  // taken from "html": the standard endpoint answered
  EXPECT_EQ(svc_->points(testsupport::kDemoUser), 49);
}

TEST_F(RewritePass, RaisingTheModeDuringARequestAddsARequestInTheNewMode) {
  workspace_test::sign_in_session(session_, *svc_, testsupport::kVipUser, testsupport::kVipPassword);
  const std::string article = gbk("我们今天一起去公园散步，然后回家吃饭。");
  // The names hold the service's answers for mode values 1 and 2, as they stand.
  const std::string mode2 = service_rewrite(article, 1);
  const std::string mode3 = service_rewrite(article, 2);
  ASSERT_NE(mode2, mode3);
  const long points_before = svc_->points(testsupport::kVipUser);

  // The fault is set with an extra argument of 2, which the test uses to keep the first VIP
  // request waiting while the mode is changed.
  svc_->set_fault(web::service::kRewriteVip.path, "stall", 2);
  RecordingView view(session_, article, 1);
  std::thread pass([&] { view.run(); });
  // Wait until the pass has read the mode again for index 1 and is inside its stalled request.
  while (view.mode_reads() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // This pause gives the stalled request time to be in flight before the mode changes, so the
  // change lands during the request.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  view.select(2);
  pass.join();

  // The shown result is the answer in the newer mode, and both requests are charged.
  EXPECT_EQ(view.after_, mode3);
  EXPECT_EQ(view.status_, workspace::status_succeeded());
  EXPECT_EQ(points_before - svc_->points(testsupport::kVipUser), 2);  // two charged requests
}

TEST_F(RewritePass, ConcurrentPassesAndSessionChecksShareTheCookieString) {
  workspace_test::sign_in_session(session_, *svc_, testsupport::kVipUser, testsupport::kVipPassword);
  std::vector<std::unique_ptr<RecordingView>> views;
  for (int i = 0; i < 4; ++i)
    views.push_back(std::make_unique<RecordingView>(session_, gbk("并发的文章") + std::to_string(i), i % 3));
  std::vector<std::thread> passes;
  for (auto& view : views) passes.emplace_back([&view] { view->run(); });
  int valid_checks = 0;
  // These checks run on the main thread while the four passes are in progress, all reading the
  // same session's cookies.
  for (int i = 0; i < 5; ++i) valid_checks += workspace::check_sign_in(session_) == workspace::SessionCheck::Valid ? 1 : 0;
  for (auto& pass : passes) pass.join();

  EXPECT_EQ(valid_checks, 5);
  for (auto& view : views) {
    EXPECT_EQ(view->status_, workspace::status_succeeded());
    EXPECT_FALSE(view->after_.empty());
  }
  EXPECT_EQ(workspace::check_sign_in(session_), workspace::SessionCheck::Valid);
}

TEST_F(RewritePass, SessionChecksFollowTheService) {
  workspace_test::sign_in_session(session_, *svc_, testsupport::kVipUser, testsupport::kVipPassword);
  EXPECT_EQ(workspace::check_sign_in(session_), workspace::SessionCheck::Valid);

  svc_->reset_checkin(testsupport::kVipUser);
  EXPECT_EQ(workspace::check_in(session_), gbk("签到成功，获得10积分"));
  // A second check-in on the same day gets the service's refusal message instead of points.
  EXPECT_EQ(workspace::check_in(session_), gbk("今天已经签到过了，明天再来吧"));

  svc_->set_fault(web::service::kCheckIn.path, "break");
  EXPECT_EQ(workspace::check_in(session_), gbk("无法连接到服务器，请检查网络后重试。"));

  // A check that gets no reply says so; one whose reply cannot be read counts as an answer.
  svc_->set_fault("/zb_users/plugin/tavro_us/json/Get.php", "break");
  // The break fault is used up by this one request; the next check gets a reply and reads as
  // Valid.
  EXPECT_EQ(workspace::check_sign_in(session_), workspace::SessionCheck::Unreachable);
  EXPECT_EQ(workspace::check_sign_in(session_), workspace::SessionCheck::Valid);
  svc_->set_fault("/zb_users/plugin/tavro_us/json/Get.php", "garbage");
  // A reply that cannot be read counts as an answer and ends the session, unlike a missing reply.
  EXPECT_EQ(workspace::check_sign_in(session_), workspace::SessionCheck::Over);

  // Signing in elsewhere ends this session.
  svc_->sign_in(testsupport::kVipUser, testsupport::kVipPassword);
  EXPECT_EQ(workspace::check_sign_in(session_), workspace::SessionCheck::Over);
}

}  // namespace
