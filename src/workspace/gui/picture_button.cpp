/*
 * A button that paints a pixmap stretched over its whole rect and swaps to the hover pixmap while
 * the mouse is over it, if one was loaded. Entering and leaving only schedule a repaint;
 * paintEvent chooses the picture from underMouse().
 */
#include "workspace/gui/picture_button.h"

#include <QPainter>

namespace workspace {

PictureButton::PictureButton(const QString& picture, const QString& hover_picture, QWidget* parent)
    : QAbstractButton(parent), picture_(picture) {
  // An empty path leaves the hover picture null, so paintEvent never swaps.
  if (!hover_picture.isEmpty()) hover_picture_ = QPixmap(hover_picture);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

QSize PictureButton::sizeHint() const {
  // Uses the device-independent size, so a high-DPI pixmap does not enlarge the button; the
  // fallback is 16 by 16.
  return picture_.isNull() ? QSize(16, 16) : picture_.deviceIndependentSize().toSize();
}

// The second picture shows while the mouse is over the button.
void PictureButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  update();
}

void PictureButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  update();
}

void PictureButton::paintEvent(QPaintEvent*) {
  const QPixmap& shown = underMouse() && !hover_picture_.isNull() ? hover_picture_ : picture_;
  if (shown.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), shown);
}

}  // namespace workspace
