/*
 * Draws a button as one picture stretched over its whole rectangle, which set_look can swap at any
 * time. When the picture could not be loaded, the button falls back to its caption centred on the
 * palette's button face.
 */
#include "account/gui/picture_button.h"

#include <QPainter>

namespace account {

PictureButton::PictureButton(const QString& picture, const QString& caption, QWidget* parent)
    : QAbstractButton(parent) {
  setText(caption);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  set_look(picture);
}

void PictureButton::set_look(const QString& picture) {
  look_path_ = picture;
  // A path that does not load gives a null pixmap, which paintEvent treats as having no picture.
  look_ = QPixmap(picture);
  update();
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!look_.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), look_);
    return;
  }
  painter.fillRect(rect(), palette().button());
  painter.setPen(palette().buttonText().color());
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace account
