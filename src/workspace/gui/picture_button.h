// A flat button drawn from a picture, with an optional second picture while the mouse is
// over it. Without a picture the button is simply empty (it still takes clicks).
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace workspace {

class PictureButton : public QAbstractButton {
  Q_OBJECT
 public:
  PictureButton(const QString& picture, const QString& hover_picture, QWidget* parent);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QPixmap picture_;
  QPixmap hover_picture_;
};

}  // namespace workspace
