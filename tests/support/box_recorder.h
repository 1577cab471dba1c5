// Records every message box a window asks for and answers it at once (Yes to a question,
// OK otherwise), on whichever thread asked, so window tests never block on a box.
#pragma once

#include <QStringList>
#include <mutex>

#include "shell/gui/message_box.h"
#include "shell/gui/qt_text.h"

namespace testsupport {

class BoxRecorder {
 public:
  void install() {
    shell::set_box_script([this](const shell::BoxRequest& request) {
      std::lock_guard lock(mutex_);
      texts_.append(shell::box_text(request));
      return request.buttons == shell::BoxButtons::YesNo ? shell::BoxAnswer::Yes : shell::BoxAnswer::Ok;
    });
  }
  QStringList texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    texts_.clear();
  }

 private:
  mutable std::mutex mutex_;
  QStringList texts_;
};

}  // namespace testsupport
