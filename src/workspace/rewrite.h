// One pass of the rewrite: send the article to the service in the chosen mode and show the
// source and the reworded text side by side. Plain code: the window is reached only through
// RewriteView, so the pass runs the same against a window or a test double.
#pragma once

#include <string>

namespace workspace {

inline constexpr long kMaxArticleChars = 2000;
inline constexpr int kModeCount = 3;

// What the pass reads and writes in the window. Texts are GBK. Implementations must be safe
// to call from the worker thread that runs the pass.
class RewriteView {
 public:
  virtual ~RewriteView() = default;
  virtual std::string article() = 0;        // the article box
  virtual int selected_mode() = 0;          // index of the mode list: 0, 1 or 2
  virtual std::string before_text() = 0;    // the before box
  virtual std::string after_text() = 0;     // the after box
  virtual void set_before_text(const std::string& text) = 0;
  virtual void set_after_text(const std::string& text) = 0;
  virtual void set_before_count(const std::string& text) = 0;
  virtual void set_after_count(const std::string& text) = 0;
  virtual void set_status(const std::string& text) = 0;
  virtual void show_message(const std::string& text) = 0;  // waits until it is closed
  virtual void open_browser(const std::string& url) = 0;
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

// "伪原创失败，可能是积分不足导致请前往<host>充值积分！"
std::string refusal_message();

// Status texts of the pass.
std::string status_working();    // "内容转换中请稍后..."
std::string status_succeeded();  // "转换成功"
std::string status_failed();     // "转换失败"

// One pass of rewrite_worker, on the calling thread. Uses the session's cookies and
// membership. Ends with both counts and the status: "转换成功" when at least one request
// was accepted, "转换失败" when every request was refused or failed (or none was made).
void rewrite_worker(RewriteView& view);

}  // namespace workspace
