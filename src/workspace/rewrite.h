// One pass of the rewrite: send the article to the service in the chosen mode and show the
// source and the reworded text side by side. Plain code: the window is reached only through
// RewriteView, so the pass runs the same against a window or a test double.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "shell/session_state.h"
#include "web/service_call.h"
#include "workspace/article_rules.h"

namespace workspace {

inline constexpr int kModeCount = 3;
// A large model may think for minutes over a long article: the rewrite alone waits this long
// for its reply to begin.
inline constexpr int kRewriteReplyWaitSeconds = 180;

// Set by the window when the writer stops waiting; read by the pass on its worker.
using StopFlag = std::shared_ptr<std::atomic<bool>>;

// What the window gives the pass when it starts: read once, on the window's own thread.
struct RewriteInput {
  std::string article;  // GBK, the text of the article box
  int mode = 0;         // the selected mode at the start: 0, 1 or 2
  StopFlag stop;        // may be null: the pass cannot be stopped
};

// What the pass asks of and tells the window. Texts are GBK. Every call may come from the
// worker thread that runs the pass; only selected_mode() and show_refusal() wait for an
// answer, the others are deliveries that return at once.
class RewriteView {
 public:
  virtual ~RewriteView() = default;
  // The mode selected now: read again before each request after the first.
  virtual int selected_mode() = 0;
  // The pass starts: the boxes keep the last result, shown as old until a new one comes.
  virtual void mark_results_old() = 0;
  // An accepted request in `mode`: the before box shows `before`, the after box `after`.
  virtual void show_result(const std::string& before, const std::string& after, int mode) = 0;
  // A request that failed: `message` is shown and waited for; then `page` opens in the
  // browser unless it is empty.
  virtual void show_failure(const std::string& message, const std::string& page) = 0;
  // The pass ends: both count labels show the counts of what the boxes now hold, and the
  // status line shows `status`.
  virtual void finish(const std::string& status) = 0;
};

// "Center=" + the article percent-encoded as UTF-8 + the tail of the mode
// ("&Cate=<mode+1>&vfcode=").
std::string rewrite_body(const std::string& article, int mode);

struct RewriteReply {
  bool accepted = false;  // "code" was exactly "0"
  std::string text;       // the reworded text, decoded to GBK (empty when missing)
};

// Reads a raw reply body (no code-page conversion) of the standard (is_vip false, field
// "html") or the VIP (field "text") endpoint.
RewriteReply read_rewrite_reply(const std::string& body, bool is_vip);

struct RewriteOutcome {
  bool accepted = false;
  std::string text;             // the reworded text, when accepted
  std::string failure_message;  // GBK, when not: the points message, or why no reply came
  std::string page_to_open;     // the home page after a refusal; empty otherwise
  bool stopped = false;         // the writer stopped waiting: nothing to tell
};

// One request with the session's cookies: the article in `mode` to the endpoint of the
// membership. Waits up to kRewriteReplyWaitSeconds for the reply, or until `stop` is set.
// A server error or a reply that is not the service's JSON says so; only a JSON refusal
// names the points and opens the home page.
RewriteOutcome rewrite_request(shell::SharedCookieString& cookies, const std::string& article, int mode,
                               bool is_vip, const std::atomic<bool>* stop = nullptr);

// What the outcome of a request that got a reply is: accepted, a server fault, an
// unreadable reply, or a refusal.
RewriteOutcome rewrite_outcome(const web::service::ServiceReply& reply, bool is_vip);

// "伪原创失败，可能是积分不足导致请前往<host>充值积分！"
std::string refusal_message();

// Status texts of the pass.
std::string status_working();    // "内容转换中请稍后..."
// Leads the time waited on the status line once a reply is slow: "正在改写… 已等待 23 秒".
std::string status_waiting_caption();
std::string status_succeeded();  // "转换成功"
std::string status_failed();     // "转换失败"
std::string status_stopped();    // "已停止等待"

// The count label text of a result box: its character count in decimal.
std::string result_count_caption(const std::string& box_text);

// One pass, on the calling thread, with the session's cookies and membership. A refusal shows the points message and opens the home page; a request that
// got no reply says why, and opens nothing. Ends with the status: "转换成功" when at least
// one request was accepted, "转换失败" when every request was refused or failed (or none
// was made), "已停止等待" when the writer stopped waiting.
void rewrite_worker(shell::SessionState& session, const RewriteInput& input, RewriteView& view);

}  // namespace workspace
