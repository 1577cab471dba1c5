// The small window that says the update check is still running, so a slow update origin
// never leaves the screen blank. Shown by the program's conductor when the check takes long.
#pragma once

#include <QWidget>

namespace updater {

class UpdateCheckingWindow : public QWidget {
  Q_OBJECT
 public:
  explicit UpdateCheckingWindow(QWidget* parent = nullptr);
  // Shows the window in the middle of the usable area of the screen it opens on.
  void show_centred();
};

}  // namespace updater
