// A flat button drawn from a picture: its look can be swapped (the selected and unselected
// page buttons) and it may show a second picture while the mouse is over it. Without a
// picture it draws its caption on a plain face, so a window stays usable without artwork.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace shell {

class PictureButton : public QAbstractButton {
  Q_OBJECT
 public:
  PictureButton(const QString& picture, QWidget* parent, const QString& caption = {});

  void set_look(const QString& picture);
  const QString& look() const { return look_path_; }
  // Shown instead of the look while the mouse is over the button.
  void set_hover_look(const QString& picture);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString look_path_;
  QPixmap look_;
  QPixmap hover_look_;
};

}  // namespace shell
