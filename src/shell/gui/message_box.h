// The client's standard information box ("信息：", information icon, one OK button) and its
// variants. Callable from any thread: from the UI thread it is application-modal and waits;
// from a worker thread the UI thread shows it without disabling any window and the worker
// waits until it is closed. Texts are GBK and are always shown as plain text.
#pragma once

#include <QString>
#include <functional>
#include <string>

namespace shell {

enum class BoxButtons { Ok, YesNo, OkCancel };
enum class BoxIcon { Information, Question, None };
enum class BoxAnswer { Ok, Cancel, Yes, No };

struct BoxRequest {
  std::string text;      // GBK
  std::string caption;   // GBK
  BoxButtons buttons = BoxButtons::Ok;
  BoxIcon icon = BoxIcon::Information;
  bool text_is_utf8 = false;  // for text that names characters GBK lacks
};

// The request's text as the box shows it.
QString box_text(const BoxRequest& request);

// Shows the box and returns the user's answer. Caption defaults to "信息：".
BoxAnswer show_box(BoxRequest request);
// The standard information box.
void info_box(const std::string& gbk_text);

// Test hook: when set, boxes are not shown; the script is called (on the thread that asked)
// with each request and its answer is returned. Pass nullptr to show real boxes again.
void set_box_script(std::function<BoxAnswer(const BoxRequest&)> script);

}  // namespace shell
