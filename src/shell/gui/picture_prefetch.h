// The pictures of the first window, decoded from the program's resources on a worker thread
// while the windowing system starts, instead of one after another while the window is built.
// Decoding goes straight through libpng: Qt's image reader would first look through every
// image-format plugin on the machine.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <vector>

namespace shell {

// Starts decoding the PNG resources at `paths` (":/assets/....png") on a worker. Needs no
// application object; call it once, as early as possible.
void prefetch_pictures(std::vector<QString> paths);

// The picture at `path` as a pixmap: the prefetched one when it was asked for (waiting for
// the worker if it is still at it), else loaded now as QPixmap(path) would. Always the 1x
// picture: where it is drawn larger, the 2x one is chosen then (fitted_artwork.h).
QPixmap picture(const QString& path);

// Picture bytes of any format Qt reads (a captcha as the service sends it); PNG goes
// straight through libpng. A null image when the bytes are no picture.
QImage decode_picture(const QByteArray& bytes);

}  // namespace shell
