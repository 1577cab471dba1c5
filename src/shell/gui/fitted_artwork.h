// Artwork comes as name.png (1x) and name@2x.png (2x). A picture drawn over an area of
// another size than its own is drawn from the variant its effective pixel ratio calls for
// (device pixels per pixel of the 1x picture: the screen's ratio times the window's scale,
// see window_scale.h), scaled smoothly once to exactly the device pixels it covers: sharp on
// any screen, and nothing to scale while painting.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

namespace shell {

// ":/assets/name.png" -> ":/assets/name@2x.png".
QString two_x_path(const QString& path);

// True when a picture drawn at `effective_ratio` device pixels per 1x pixel is drawn from the
// 2x variant.
bool wants_two_x(double effective_ratio);

// One picture and its last drawing size.
class FittedArtwork {
 public:
  FittedArtwork() = default;
  // Loads the 1x picture (the prefetched one when there is one, see picture_prefetch.h).
  explicit FittedArtwork(const QString& path);

  const QString& path() const { return path_; }
  bool isNull() const { return one_x_.isNull(); }
  // The size the artwork was drawn for (its 1x picture's size).
  QSize natural_size() const { return one_x_.size(); }

  // The picture covering `logical_size` on a screen of `device_pixel_ratio`. The 1x picture
  // itself when that is its own size on a plain screen.
  const QPixmap& at(QSize logical_size, double device_pixel_ratio);
  // Which variant the last at() was drawn from: 1 or 2.
  int variant() const { return variant_; }

 private:
  QString path_;
  QPixmap one_x_;
  QPixmap fitted_;
  int variant_ = 1;
};

// Shows `path` over the whole of `label` (a picture box of a fixed-layout window). Its picture
// is made again from the artwork when the window is scaled (refresh_artwork).
void show_artwork(QLabel* label, const QString& path);
// Every label in `window` that shows artwork gets its picture again, for its present size
// and screen.
void refresh_artwork(QWidget* window);

}  // namespace shell
