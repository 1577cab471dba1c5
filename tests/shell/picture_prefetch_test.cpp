// The first window's pictures decoded through libpng look exactly as Qt's own reader
// decodes them, prefetched or not; bytes that are no PNG still go to Qt's reader, and bytes
// that are no picture give none.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QtTest>

#include "shell/gui/picture_prefetch.h"

namespace {

const QString kBackground = QStringLiteral(":/assets/signin_background.png");
const QString kButton = QStringLiteral(":/assets/signin_button_login.png");
const QString kNotAsked = QStringLiteral(":/assets/signin_close.png");

QByteArray file_bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pixel for pixel, as the screen gets it.
bool same_pixels(const QImage& a, const QImage& b) {
  return a.size() == b.size() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class PicturePrefetchTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { shell::prefetch_pictures({kBackground, kButton}); }

  void prefetched_pictures_match_qts_own_decoding() {
    for (const QString& path : {kBackground, kButton, kNotAsked}) {
      const QPixmap ours = shell::picture(path);
      QVERIFY2(!ours.isNull(), qPrintable(path));
      QVERIFY2(same_pixels(ours.toImage(), QImage(path)), qPrintable(path));
    }
  }

  void png_bytes_decode_as_qt_decodes_them() {
    const QByteArray png = file_bytes(kBackground);
    QVERIFY(!png.isEmpty());
    QVERIFY(same_pixels(shell::decode_picture(png), QImage::fromData(png)));
  }

  void other_formats_still_decode() {
    QImage source(40, 20, QImage::Format_RGB32);
    source.fill(QColor(200, 30, 60));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(source.save(&buffer, "BMP"));
    QVERIFY(same_pixels(shell::decode_picture(bmp), source));
  }

  void bytes_that_are_no_picture_give_none() {
    QVERIFY(shell::decode_picture(QByteArray()).isNull());
    QVERIFY(shell::decode_picture(QByteArray("\x89PNG\r\n\x1a\n but cut short", 22)).isNull());
    QVERIFY(shell::decode_picture(QByteArray("<html>not found</html>")).isNull());
  }

  void a_picture_not_in_the_resources_gives_none() {
    QVERIFY(shell::picture(QStringLiteral(":/assets/no_such_picture.png")).isNull());
  }
};

QTEST_MAIN(PicturePrefetchTest)
#include "picture_prefetch_test.moc"
