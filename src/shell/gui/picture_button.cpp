#include "shell/gui/picture_button.h"

#include <QPainter>

namespace shell {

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

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FittedArtwork& shown = underMouse() && !hover_look_.isNull() ? hover_look_ : look_;
  if (!shown.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), shown.at(size(), devicePixelRatioF()));
    return;
  }
  if (text().isEmpty()) return;
  painter.fillRect(rect(), palette().button());
  painter.setPen(palette().buttonText().color());
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace shell
