// A button drawn from one picture, whose picture can be swapped (the selected and unselected
// looks of the page buttons). Without a picture it draws its caption on a plain face, so the
// window stays usable when the artwork is missing.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace account {

class PictureButton : public QAbstractButton {
  Q_OBJECT
 public:
  PictureButton(const QString& picture, const QString& caption, QWidget* parent);
  void set_look(const QString& picture);
  const QString& look() const { return look_path_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString look_path_;
  QPixmap look_;
};

}  // namespace account
