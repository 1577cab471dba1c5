#include "shell/gui/fitted_artwork.h"

#include <QImage>
#include <QLabel>
#include <QVariant>
#include <QWidget>
#include <cmath>

#include "shell/gui/picture_prefetch.h"

namespace shell {

namespace {

// The artwork a label shows, kept on the label.
constexpr char kArtworkPath[] = "shell_artwork_path";

QSize device_size(QSize logical_size, double device_pixel_ratio) {
  return {static_cast<int>(std::lround(logical_size.width() * device_pixel_ratio)),
          static_cast<int>(std::lround(logical_size.height() * device_pixel_ratio))};
}

}  // namespace

QString two_x_path(const QString& path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot <= path.lastIndexOf(QLatin1Char('/'))) return path + QStringLiteral("@2x");
  return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

// Above 1, the 1x picture would be stretched (soft); the 2x one is only ever reduced.
bool wants_two_x(double effective_ratio) { return effective_ratio > 1.0 + 1e-6; }

FittedArtwork::FittedArtwork(const QString& path) : path_(path), one_x_(path.isEmpty() ? QPixmap() : picture(path)) {}

const QPixmap& FittedArtwork::at(QSize logical_size, double device_pixel_ratio) {
  const QSize device = device_size(logical_size, device_pixel_ratio);
  if (one_x_.isNull() || device.isEmpty()) return one_x_;
  // The drawing as designed, on a plain screen: the picture as it is.
  if (device == one_x_.size() && device_pixel_ratio == 1.0) {
    variant_ = 1;
    return one_x_;
  }
  if (fitted_.size() == device && fitted_.devicePixelRatio() == device_pixel_ratio) return fitted_;
  QPixmap source = one_x_;
  variant_ = 1;
  if (wants_two_x(static_cast<double>(device.width()) / one_x_.width())) {
    const QPixmap two_x(two_x_path(path_));
    if (!two_x.isNull()) {
      source = two_x;
      variant_ = 2;
    }
  }
  // Scaled once, with a filter that averages every source pixel when reducing.
  fitted_ = source.size() == device
                ? source
                : QPixmap::fromImage(source.toImage().scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  fitted_.setDevicePixelRatio(device_pixel_ratio);
  return fitted_;
}

void show_artwork(QLabel* label, const QString& path) {
  label->setProperty(kArtworkPath, path);
  FittedArtwork artwork(path);
  label->setPixmap(artwork.at(label->size(), label->devicePixelRatioF()));
}

void refresh_artwork(QWidget* window) {
  for (QLabel* label : window->findChildren<QLabel*>()) {
    const QString path = label->property(kArtworkPath).toString();
    if (!path.isEmpty()) show_artwork(label, path);
  }
}

}  // namespace shell
