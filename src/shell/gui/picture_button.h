// A flat button drawn from a picture: its look can be swapped (the selected and unselected
// page buttons) and it may show a second picture while the mouse is over it. Without a
// picture it draws its caption on a plain face, so a window stays usable without artwork.
// A button that takes keyboard focus is reached with Tab (a click leaves the focus where
// it was), shows a ring over its picture while it has focus and presses on Enter or Space.
#pragma once

#include <QAbstractButton>

#include "shell/gui/fitted_artwork.h"

namespace shell {

class PictureButton : public QAbstractButton {
  Q_OBJECT
 public:
  PictureButton(const QString& picture, QWidget* parent, const QString& caption = {});

  void set_look(const QString& picture);
  const QString& look() const { return look_.path(); }
  // Shown instead of the look while the mouse is over the button.
  void set_hover_look(const QString& picture);
  // Tab stops at the button; Enter and Space press it.
  void take_keyboard_focus();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Drawn over the whole button, from the 1x or 2x picture its drawn size calls for.
  FittedArtwork look_;
  FittedArtwork hover_look_;
};

}  // namespace shell
