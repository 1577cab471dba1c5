// Where a window goes on a screen and how much smaller it is drawn, the style sheets of a
// window drawn smaller, and the artwork drawn from its 1x or 2x picture: the rules alone,
// and the pictures as the program's resources hold them.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QtTest>
#include <cmath>

#include "shell/gui/fitted_artwork.h"
#include "shell/gui/screen_fit.h"
#include "shell/gui/window_scale.h"

namespace {

const QString kCheckIn = QStringLiteral(":/assets/workspace_checkin.png");

bool inside(const QRect& inner, const QRect& outer) { return outer.contains(inner); }

}  // namespace

class ScreenFitTest : public QObject {
  Q_OBJECT

 private slots:
  void aWindowThatFitsKeepsItsSizeAndIsCentredInTheUsableArea() {
    const struct {
      QSize window;
      QRect available;
    } cases[] = {
        {{999, 760}, {0, 0, 1920, 1040}},     // a desktop with a panel at the bottom
        {{999, 760}, {0, 40, 1920, 1040}},    // ... at the top
        {{300, 469}, {1920, 0, 1366, 728}},   // a second screen to the right
        {{300, 469}, {-1366, 0, 1366, 768}},  // ... to the left
        {{999, 760}, {0, 0, 999, 760}},       // exactly its size
    };
    for (const auto& [window, available] : cases) {
      const shell::ScreenFit fit = shell::fit_scaled(window, available);
      QCOMPARE(fit.scale, 1.0);
      QCOMPARE(fit.frame.size(), window);
      QVERIFY(inside(fit.frame, available));
      const QPoint off_centre = fit.frame.center() - available.center();
      QVERIFY2(std::abs(off_centre.x()) <= 1 && std::abs(off_centre.y()) <= 1, "not centred");
    }
  }

  void aWindowLargerThanTheUsableAreaIsDrawnSmallerWithItsProportionsInsideIt() {
    const struct {
      QSize window;
      QRect available;
      double scale;
    } cases[] = {
        {{999, 760}, {0, 0, 1366, 728}, 728.0 / 760},    // 1366x768 with a 40 px panel
        {{999, 760}, {0, 32, 1280, 688}, 688.0 / 760},   // 1920x1080 at 150 %, panel at the top
        {{999, 760}, {0, 0, 1280, 680}, 680.0 / 760},    // 2560x1440 at 200 %
        {{999, 760}, {0, 0, 900, 1000}, 900.0 / 999},    // narrower than the window
        {{300, 469}, {100, 50, 683, 344}, 344.0 / 469},  // 1366x768 at 200 % with a panel
    };
    for (const auto& [window, available, scale] : cases) {
      const shell::ScreenFit fit = shell::fit_scaled(window, available);
      QVERIFY2(std::abs(fit.scale - scale) < 1e-9, qPrintable(QString::number(fit.scale)));
      QVERIFY(inside(fit.frame, available));
      // Proportions kept: each side within a pixel of the scaled design side.
      QVERIFY(std::abs(fit.frame.width() - window.width() * scale) < 1.0);
      QVERIFY(std::abs(fit.frame.height() - window.height() * scale) < 1.0);
    }
  }

  void onATinyAreaTheWindowStopsShrinkingButItsTopLeftStaysInside() {
    const QRect available(10, 20, 400, 300);
    const shell::ScreenFit fit = shell::fit_scaled({999, 760}, available);
    QCOMPARE(fit.scale, shell::kSmallestWindowScale);
    QCOMPARE(fit.frame.topLeft(), available.topLeft());
  }

  void aResizableWindowShrinksToTheAreaAndAFixedOneStartsAtItsTopLeft() {
    const QRect available(0, 40, 800, 560);
    QCOMPARE(shell::fit_resized({820, 560 + 38}, available, true), QRect(0, 40, 800, 560));
    QCOMPARE(shell::fit_resized({820, 600}, available, false), QRect(0, 40, 820, 600));
    QCOMPARE(shell::fit_resized({400, 200}, available, true), QRect(200, 220, 400, 200));
  }

  void styleSheetLengthsFollowTheScale() {
    const struct {
      const char* sheet;
      double scale;
      const char* scaled;
    } cases[] = {
        {"QPushButton { border: 1px solid #C7D7FA; border-radius: 4px; font-size: 12px; }", 0.9,
         "QPushButton { border: 1px solid #C7D7FA; border-radius: 4px; font-size: 10px; }"},
        {"color: rgb(180, 83, 9); font-size: 11px;", 0.5, "color: rgb(180, 83, 9); font-size: 5px;"},
        {"border-radius: 6px; padding: 0px;", 0.75, "border-radius: 5px; padding: 0px;"},
        {"color: #2563EB;", 0.5, "color: #2563EB;"},
        {"font-size: 12px;", 1.0, "font-size: 12px;"},
    };
    for (const auto& [sheet, scale, scaled] : cases) {
      QCOMPARE(shell::scaled_style_sheet(QString::fromLatin1(sheet), scale), QString::fromLatin1(scaled));
    }
  }

  void theTwoXPictureIsNamedBesideTheOneXPicture() {
    QCOMPARE(shell::two_x_path(QStringLiteral(":/assets/signin_close.png")), QStringLiteral(":/assets/signin_close@2x.png"));
    QCOMPARE(shell::two_x_path(QStringLiteral("/a.b/c")), QStringLiteral("/a.b/c@2x"));
  }

  // The 1x picture where the drawing has no more device pixels than it, the 2x one above;
  // either way exactly the device pixels the drawing covers.
  void artworkIsDrawnFromThePictureItsEffectiveRatioCallsFor() {
    const QSize natural = QImage(kCheckIn).size();
    QVERIFY(!natural.isEmpty());
    const struct {
      double scale;  // the window's
      double screen_ratio;
      int variant;
    } cases[] = {
        {1.0, 1.0, 1}, {728.0 / 760, 1.0, 1}, {0.6, 1.5, 1}, {720.0 / 760, 1.5, 2}, {1.0, 1.25, 2}, {0.9, 2.0, 2},
    };
    for (const auto& [scale, screen_ratio, variant] : cases) {
      shell::FittedArtwork artwork(kCheckIn);
      const QSize logical(static_cast<int>(std::lround(natural.width() * scale)),
                          static_cast<int>(std::lround(natural.height() * scale)));
      const QPixmap drawn = artwork.at(logical, screen_ratio);
      QCOMPARE(artwork.variant(), variant);
      QCOMPARE(drawn.devicePixelRatio(), screen_ratio);
      QCOMPARE(drawn.size(), QSize(static_cast<int>(std::lround(logical.width() * screen_ratio)),
                                   static_cast<int>(std::lround(logical.height() * screen_ratio))));
    }
    // As designed on a plain screen: the 1x picture itself, pixel for pixel.
    shell::FittedArtwork artwork(kCheckIn);
    QCOMPARE(artwork.at(natural, 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
             QImage(kCheckIn).convertToFormat(QImage::Format_ARGB32));
    // At twice its size on a 2x screen: the 2x picture itself.
    QCOMPARE(artwork.at(natural, 2.0).toImage().convertToFormat(QImage::Format_ARGB32),
             QImage(shell::two_x_path(kCheckIn)).convertToFormat(QImage::Format_ARGB32));
  }
};

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
