#include "shell/gui/picture_button.h"

#include <QKeyEvent>
#include <QPainter>

namespace shell {

namespace {

// A dark line outside a white one: one of the two stands out on any artwork.
void draw_focus_ring(QPainter& painter, const QRect& area) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0x1E, 0x3A, 0x8A), 2));
  painter.drawRoundedRect(QRectF(area).adjusted(1, 1, -1, -1), 5, 5);
  painter.setPen(QPen(Qt::white, 1.5));
  painter.drawRoundedRect(QRectF(area).adjusted(3, 3, -3, -3), 3, 3);
}

}  // namespace

PictureButton::PictureButton(const QString& picture, QWidget* parent, const QString& caption)
    : QAbstractButton(parent) {
  setText(caption);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  set_look(picture);
}

void PictureButton::set_look(const QString& picture) {
  look_ = FittedArtwork(picture);
  update();
}

void PictureButton::set_hover_look(const QString& picture) {
  hover_look_ = FittedArtwork(picture);
  update();
}

void PictureButton::take_keyboard_focus() {
  // Tab only: a mouse press should not take the caret out of the box being typed in.
  setFocusPolicy(Qt::TabFocus);
}

QSize PictureButton::sizeHint() const {
  return look_.isNull() ? QSize(16, 16) : look_.natural_size();
}

void PictureButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  update();
}

void PictureButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  update();
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
  // Space is the button's own; Enter presses as a dialog's buttons do, a held one once.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FittedArtwork& shown = underMouse() && !hover_look_.isNull() ? hover_look_ : look_;
  if (!shown.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), shown.at(size(), devicePixelRatioF()));
  } else if (!text().isEmpty()) {
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().buttonText().color());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
  if (hasFocus()) draw_focus_ring(painter, rect());
}

}  // namespace shell
