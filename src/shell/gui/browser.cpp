#include "shell/gui/browser.h"

#include <QDesktopServices>
#include <QUrl>

#include "shell/gui/qt_text.h"
#include "shell/gui/ui_thread.h"

namespace shell {

void open_in_browser(const std::string& url) {
  // URL handlers registered by tests and the desktop launcher both belong to the UI thread.
  run_on_ui_thread_blocking([&url] { QDesktopServices::openUrl(QUrl(from_gbk(url))); });
}

}  // namespace shell
