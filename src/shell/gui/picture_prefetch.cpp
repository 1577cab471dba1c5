/*
 * Decodes a list of PNG files once, on a worker thread, for later picture lookups to take from.
 * prefetch_pictures starts one shared future under the mutex. picture copies that future under the
 * same mutex, waits on it outside the lock, and loads the path itself when the path is missing.
 * decode_png reads through libpng's simplified API straight into an ARGB32 QImage.
 */
#include "shell/gui/picture_prefetch.h"

#include <png.h>

#include <QFile>
#include <QImage>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "shell/thread_priority.h"

namespace shell {

namespace {

using Decoded = std::map<QString, QImage>;

std::mutex prefetch_mutex;
// Empty until the first prefetch_pictures call and never replaced after it; a shared_future, so
// every picture call can get() the same map.
std::optional<std::shared_future<Decoded>> prefetched;

// A PNG file's bytes as a 32-bit image; a null image when they are no PNG.
QImage decode_png(const QByteArray& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.constData(), static_cast<png_size_t>(bytes.size()))) return {};
  // BGRA bytes are QImage's ARGB32 words on a little-endian machine.
  image.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  QImage decoded(static_cast<int>(image.width), static_cast<int>(image.height), QImage::Format_ARGB32);
  if (decoded.isNull() ||
      !png_image_finish_read(&image, nullptr, decoded.bits(), static_cast<png_int_32>(decoded.bytesPerLine()), nullptr)) {
    png_image_free(&image);
    return {};
  }
  return decoded;
}

Decoded decode_all(const std::vector<QString>& paths) {
  Decoded decoded;
  for (const QString& path : paths) {
    QFile file(path);
    // Files that fail to open or decode are left out of the map, so picture loads them on its own.
    if (!file.open(QIODevice::ReadOnly)) continue;
    QImage image = decode_png(file.readAll());
    if (!image.isNull()) decoded.emplace(path, std::move(image));
  }
  return decoded;
}

}  // namespace

void prefetch_pictures(std::vector<QString> paths) {
  std::lock_guard lock(prefetch_mutex);
  // A second call is ignored and its paths are dropped.
  if (prefetched) return;
  prefetched = std::async(std::launch::async, [paths = std::move(paths)] {
    lower_this_thread_priority();
    return decode_all(paths);
  }).share();
}

QImage decode_picture(const QByteArray& bytes) {
  QImage image = decode_png(bytes);
  return image.isNull() ? QImage::fromData(bytes) : image;
}

QPixmap picture(const QString& path) {
  std::optional<std::shared_future<Decoded>> pending;
  {
    std::lock_guard lock(prefetch_mutex);
    // Copied under the lock and waited on without it, so a slow decode never blocks
    // prefetch_pictures or other lookups on the mutex.
    pending = prefetched;
  }
  if (pending) {
    const Decoded& decoded = pending->get();
    if (const auto found = decoded.find(path); found != decoded.end()) return QPixmap::fromImage(found->second);
  }
  return QPixmap(path);
}

}  // namespace shell
