#include "shell/gui/screen_fit.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace shell {

namespace {

// Centred in the area, but never starting above or left of it.
QPoint centred_top_left(QSize size, const QRect& available) {
  const int x = available.x() + (available.width() - size.width()) / 2;
  const int y = available.y() + (available.height() - size.height()) / 2;
  return {std::max(x, available.x()), std::max(y, available.y())};
}

}  // namespace

ScreenFit fit_scaled(QSize frame_size, const QRect& available) {
  ScreenFit fit;
  if (frame_size.isEmpty() || available.isEmpty()) {
    fit.frame = QRect(available.topLeft(), frame_size);
    return fit;
  }
  const double wide = static_cast<double>(available.width()) / frame_size.width();
  const double high = static_cast<double>(available.height()) / frame_size.height();
  fit.scale = std::clamp(std::min(wide, high), kSmallestWindowScale, 1.0);
  // Rounded down: the scaled window never reaches a pixel past the area.
  const QSize size(static_cast<int>(std::floor(frame_size.width() * fit.scale + 1e-9)),
                   static_cast<int>(std::floor(frame_size.height() * fit.scale + 1e-9)));
  fit.frame = QRect(centred_top_left(size, available), size);
  return fit;
}

QRect fit_resized(QSize frame_size, const QRect& available, bool can_shrink) {
  const QSize size = can_shrink ? frame_size.boundedTo(available.size()) : frame_size;
  return {centred_top_left(size, available), size};
}

QScreen* screen_for_new_window() {
  if (QScreen* under_pointer = QGuiApplication::screenAt(QCursor::pos())) return under_pointer;
  return QGuiApplication::primaryScreen();
}

QSize frame_allowance(const QWidget* window) {
  if (window->windowFlags() & Qt::FramelessWindowHint) return {0, 0};
  // Once shown, the window system has said how large the frame is.
  if (window->testAttribute(Qt::WA_WState_Created) && window->frameGeometry() != window->geometry()) {
    return window->frameGeometry().size() - window->size();
  }
  // A title bar and thin borders, as most desktops draw them.
  return {8, 38};
}

void place_on_screen(QWidget* window) {
  QScreen* screen = screen_for_new_window();
  if (screen == nullptr) return;
  const QSize frame = frame_allowance(window);
  const bool can_shrink = window->minimumSize() != window->maximumSize();
  const QRect place = fit_resized(window->size() + frame, screen->availableGeometry(), can_shrink);
  window->setScreen(screen);
  if (can_shrink) window->resize((place.size() - frame).expandedTo(window->minimumSize()));
  // A window's position is that of its frame.
  window->move(place.topLeft());
}

}  // namespace shell
