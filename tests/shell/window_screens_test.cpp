// Every window on the emulated screens of laptops_and_high_density.json — a 1366x768 laptop less its
// 40 px panel (1x), 1920x1080 at 1.5x and 2560x1440 at 2x (1280x720 logical each), a
// 1920x1080 desktop, and 1366x768 at 2x less a panel (683x344 logical) — and under a dark
// desktop palette. Pictures of each land in SCREENSHOT_DIR. The dark palette test also runs
// on a real display, e.g. under a dark GTK theme:
//   QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark xvfb-run -a
//     window_screens_test underADarkDesktopPaletteTheWindowsKeepTheirLightColours
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "account/gui/sign_in_window.h"
#include "shell/code_pages.h"
#include "shell/gui/application.h"
#include "shell/gui/fitted_artwork.h"
#include "shell/gui/light_palette.h"
#include "shell/session_state.h"
#include "support/controls.h"
#include "support/temp_folder.h"
#include "updater/gui/update_checking_window.h"
#include "updater/gui/update_window.h"
#include "updater/manifest.h"
#include "workspace/draft_store.h"
#include "workspace/gui/history_window.h"
#include "workspace/gui/workspace_window.h"
#include "workspace/history_store.h"

namespace {

using testsupport::control;

const char* const kScreens[] = {"laptop", "full-hd-150", "quad-hd-200", "desktop", "laptop-200"};

QScreen* screen_named(const char* name) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->name() == QLatin1String(name)) return screen;
  }
  qFatal("no screen %s: run with laptops_and_high_density.json", name);
}

// New windows open on the screen under the pointer.
QScreen* point_at(const char* name) {
  QScreen* screen = screen_named(name);
  QCursor::setPos(screen->geometry().center());
  return screen;
}

// The factor a window of `design` is drawn at in `available`.
double expected_scale(QSize design, const QRect& available) {
  const double fit = std::min(static_cast<double>(available.width()) / design.width(),
                              static_cast<double>(available.height()) / design.height());
  return std::clamp(fit, 0.5, 1.0);
}

bool near(int value, double wanted) { return std::abs(value - wanted) <= 1.0; }

QImage device_image(const QPixmap& grabbed) {
  QImage image = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
  image.setDevicePixelRatio(1.0);
  return image;
}

// `picture` scaled smoothly to the background's pixels and drawn over it.
QImage over(const QImage& background, const QImage& picture) {
  QImage result = background;
  QPainter painter(&result);
  QImage fitted = picture.scaled(background.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  fitted.setDevicePixelRatio(1.0);  // a "@2x" file reads with a ratio of 2
  painter.drawImage(0, 0, fitted);
  return result;
}

// Mean difference per colour channel, 0 (the same) to 1.
double mean_difference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return sum / (3.0 * 255.0 * a.width() * a.height());
}

// Relative luminance and contrast as the accessibility guidelines define them.
double luminance(const QColor& colour) {
  auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}
double contrast(const QColor& a, const QColor& b) {
  const double high = std::max(luminance(a), luminance(b));
  const double low = std::min(luminance(a), luminance(b));
  return (high + 0.05) / (low + 0.05);
}

// A desktop's dark palette, in colours no window uses by chance.
QPalette dark_palette(int shade) {
  QPalette dark;
  const QColor text(0xE0, 0xE0, 0xE0 + shade);
  const QColor surface(0x2B, 0x2B, 0x2B + shade);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                           QPalette::ToolTipText, QPalette::BrightText}) {
      dark.setColor(group, role, text);
    }
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button,
                                           QPalette::AlternateBase, QPalette::ToolTipBase}) {
      dark.setColor(group, role, surface);
    }
    dark.setColor(group, QPalette::Highlight, QColor(0x3D, 0x5A, 0x80 + shade));
    dark.setColor(group, QPalette::HighlightedText, text);
    dark.setColor(group, QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90 + shade));
  }
  return dark;
}

// The picture of a screen with `windows` where they are on it; a laptop's usable area
// leaves `panel` pixels at the bottom, drawn as its panel.
void save_screen_picture(QScreen* screen, const std::vector<QWidget*>& windows, int panel, const QString& file) {
  const double ratio = screen->devicePixelRatio();
  const QRect area = screen->geometry().adjusted(0, 0, 0, panel);
  QImage picture((QSizeF(area.size()) * ratio).toSize(), QImage::Format_RGB32);
  picture.setDevicePixelRatio(ratio);
  picture.fill(QColor(0x3A, 0x6E, 0xA5));
  QPainter painter(&picture);
  if (panel > 0) painter.fillRect(QRect(0, area.height() - panel, area.width(), panel), QColor(0x20, 0x20, 0x20));
  for (QWidget* window : windows) painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
  painter.end();
  QVERIFY(picture.save(file));
}

}  // namespace

class WindowScreensTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    shell::apply_application_look();
    desktop_palette_ = QApplication::palette();
    folder_ = std::make_unique<testsupport::TempFolder>("window-screens");
    workspace::override_draft_store_path_for_testing(folder_->file("drafts.sqlite"));
    workspace::override_history_store_path_for_testing(folder_->file("history.sqlite"));
    QVERIFY(QDir().mkpath(QStringLiteral(SCREENSHOT_DIR)));
  }

  void cleanup() {
    // Windows only: a combo box's list is a top-level widget too, and goes with its window.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->parentWidget() == nullptr) widget->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::setPalette(desktop_palette_);
  }

  void everyWindowOpensInsideTheUsableAreaOfTheScreenUnderThePointer() {
    for (const char* name : kScreens) {
      QScreen* screen = point_at(name);
      const QRect available = screen->availableGeometry();
      auto* sign_in = new account::SignInWindow(session_);
      sign_in->show_centred();
      auto* main = new workspace::WorkspaceWindow(session_);
      main->show();
      auto* history = new workspace::HistoryWindow("writer", [](const workspace::HistoryEntry&) {});
      history->show();
      auto* checking = new updater::UpdateCheckingWindow;
      checking->show_centred();
      auto* update = new updater::UpdateWindow(updater::read_manifest(text::gbk("【版本号】2.4】【更新内容】修复】")));
      update->show();
      for (QWidget* window : std::vector<QWidget*>{sign_in, main, history, checking, update}) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->screen(), screen);
        // The smallest screen is smaller than the workspace at its smallest factor: it
        // reaches past the bottom, its top still on the screen.
        if (window == main && QLatin1String(name) == QLatin1String("laptop-200")) {
          QCOMPARE(window->frameGeometry().top(), available.top());
          QVERIFY(window->frameGeometry().left() >= available.left());
          QVERIFY(window->frameGeometry().right() <= available.right());
          continue;
        }
        QVERIFY2(available.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("%1 on %2").arg(window->objectName(), QLatin1String(name))));
      }
      // The top bar — history, check-in, minimise, close — is on the screen, within reach.
      for (const char* top_control : {"按钮_历史记录", "图形按钮1", "图形按钮2", "图形按钮3"}) {
        QWidget* button = control<QWidget>(main, top_control);
        const QRect shown = QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).intersected(main->geometry());
        QVERIFY2(!shown.isEmpty() && available.contains(shown), top_control);
      }
      cleanup();
    }
  }

  // Dragged from a large screen onto a laptop, the workspace is drawn again to fit there,
  // its top edge inside the laptop's area; back on the large screen it is as designed.
  void aWindowMovedToAnotherScreenIsFittedThere() {
    QScreen* desktop = point_at("desktop");
    QScreen* laptop = screen_named("laptop");
    auto* main = new workspace::WorkspaceWindow(session_);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QCOMPARE(main->size(), QSize(999, 760));

    main->move(laptop->availableGeometry().topLeft() + QPoint(200, 60));
    QTRY_COMPARE(main->screen(), laptop);
    const double scale = expected_scale({999, 760}, laptop->availableGeometry());
    QTRY_VERIFY(near(main->width(), 999 * scale) && near(main->height(), 760 * scale));
    QVERIFY(laptop->availableGeometry().contains(main->frameGeometry()));
    QCOMPARE(main->x(), laptop->availableGeometry().left() + 200);  // moved only as far as it must

    main->move(desktop->availableGeometry().topLeft() + QPoint(100, 100));
    QTRY_COMPARE(main->screen(), desktop);
    QTRY_COMPARE(main->size(), QSize(999, 760));
    QVERIFY(desktop->availableGeometry().contains(main->frameGeometry()));
  }

  // Places, sizes and font sizes all scaled by one factor; the screen pictures show it.
  void aWindowTooLargeForTheScreenIsDrawnSmallerAsAWhole() {
    const struct {
      const char* name;
      QRect place;
      int font_pixels;
    } controls[] = {
        {"图形按钮4", {0, 0, 130, 38}, 0},         {"透明标签2", {360, 11, 176, 16}, 12},
        {"图形按钮3", {944, 0, 58, 38}, 0},        {"超级编辑框1", {24, 88, 952, 256}, 12},
        {"组合框1", {542, 352, 144, 20}, 12},      {"按钮1", {724, 346, 130, 32}, 12},
        {"超级编辑框3", {528, 448, 456, 280}, 12}, {"透明标签3", {11, 740, 200, 16}, 12},
        {"按钮_高亮", {616, 411, 44, 20}, 12},
    };
    for (const char* name : kScreens) {
      QScreen* screen = point_at(name);
      const double scale = expected_scale({999, 760}, screen->availableGeometry());
      auto* main = new workspace::WorkspaceWindow(session_);
      main->set_user_name("writer");
      main->show();
      QVERIFY(QTest::qWaitForWindowExposed(main));
      QVERIFY(near(main->width(), 999 * scale) && near(main->height(), 760 * scale));
      for (const auto& [control_name, place, font_pixels] : controls) {
        auto* widget = control<QWidget>(main, control_name);
        const QRect drawn = widget->geometry();
        QVERIFY2(near(drawn.x(), place.x() * scale) && near(drawn.y(), place.y() * scale) &&
                     near(drawn.right() + 1, (place.right() + 1) * scale) &&
                     near(drawn.bottom() + 1, (place.bottom() + 1) * scale),
                 control_name);
        // Text is laid out again at the smaller size: no more than its share, at most a
        // pixel less.
        if (font_pixels > 0) {
          const double wanted = font_pixels * scale;
          const int actual = QFontInfo(widget->font()).pixelSize();
          QVERIFY2(actual <= wanted + 1e-6 && actual > wanted - 1.0, control_name);
        }
      }
      // A text fitted to its label still fits it at the smaller size.
      auto* article = control<QPlainTextEdit>(main, "超级编辑框1");
      article->setPlainText(QString(2100, QChar(0x5B57)));
      auto* count = control<QLabel>(main, "透明标签_字数统计");
      QVERIFY(count->fontMetrics().horizontalAdvance(count->text()) <= count->width());
      article->clear();

      auto* sign_in = new account::SignInWindow(session_);
      sign_in->show_centred();
      QVERIFY(QTest::qWaitForWindowExposed(sign_in));
      const double sign_in_scale = expected_scale({300, 469}, screen->availableGeometry());
      QVERIFY(near(sign_in->height(), 469 * sign_in_scale));
      const QRect login = control<QWidget>(sign_in, "图形按钮3")->geometry();
      QVERIFY(near(login.width(), 131 * sign_in_scale) && near(login.height(), 40 * sign_in_scale));
      // The remember boxes' squares stay whole, however small the window.
      for (const char* box_name : {"选择框_记住账号", "选择框_记住密码"}) {
        auto* box = control<QCheckBox>(sign_in, box_name);
        QVERIFY2(box->width() >= box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) &&
                     box->height() >= box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box),
                 box_name);
      }

      // The laptops' usable areas leave out a 40 px panel.
      const int panel = QLatin1String(name).startsWith(QLatin1String("laptop")) ? 40 : 0;
      save_screen_picture(screen, {main}, panel, QStringLiteral(SCREENSHOT_DIR "/workspace-on-%1.png").arg(QLatin1String(name)));
      save_screen_picture(screen, {sign_in}, panel, QStringLiteral(SCREENSHOT_DIR "/signin-on-%1.png").arg(QLatin1String(name)));
      cleanup();
    }
  }

  // Each picture button draws the picture fitted to its device pixels: on a plain screen the
  // 1x artwork pixel for pixel; where the screen has more device pixels than the 1x picture,
  // the 2x artwork (a fractional ratio puts the button between device pixels, so there it is
  // compared by how close it comes).
  void artworkIsDrawnFromThePictureTheScreenCallsFor() {
    const QString check_in = QStringLiteral(":/assets/workspace_checkin.png");
    for (const char* name : {"laptop", "full-hd-150", "quad-hd-200"}) {
      QScreen* screen = point_at(name);
      auto* main = new workspace::WorkspaceWindow(session_);
      main->show();
      QVERIFY(QTest::qWaitForWindowExposed(main));
      auto* button = control<QWidget>(main, "图形按钮1");
      const double ratio = screen->devicePixelRatio();
      QCOMPARE(button->devicePixelRatioF(), ratio);
      shell::FittedArtwork artwork(check_in);
      const QSize device = artwork.at(button->size(), ratio).size();
      QCOMPARE(artwork.variant(), ratio > 1.0 ? 2 : 1);

      const QImage drawn = device_image(main->grab(button->geometry()));
      QCOMPARE(drawn.size(), device);
      button->hide();
      const QImage background = device_image(main->grab(button->geometry()));
      button->show();
      const QImage from_one_x = over(background, QImage(check_in));
      const QImage from_two_x = over(background, QImage(shell::two_x_path(check_in)));
      if (ratio == 1.0) {
        QCOMPARE(drawn, from_one_x);
      } else {
        const double two_x_distance = mean_difference(drawn, from_two_x);
        QVERIFY2(two_x_distance < 0.02, qPrintable(QString::number(two_x_distance)));
        QVERIFY(two_x_distance < mean_difference(drawn, from_one_x));
      }
      cleanup();
    }
  }

  void underADarkDesktopPaletteTheWindowsKeepTheirLightColours() {
    // Under a desktop that is dark already (a dark GTK theme), its own palette.
    const bool desktop_is_dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    const QPalette dark = desktop_is_dark ? QApplication::palette() : dark_palette(0);
    QApplication::setPalette(dark);
    // Also run on a real display under a dark GTK theme, with its one screen.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center());
    workspace::DraftStore drafts(folder_->file("drafts.sqlite"));
    QVERIFY(drafts.save_result("dark", text::gbk("今天天气非常好，我们一起去公园散步。"),
                               text::gbk("今日天气十分晴朗，我们一同前往公园漫步。")));
    auto* sign_in = new account::SignInWindow(session_);
    sign_in->show_centred();
    auto* main = new workspace::WorkspaceWindow(session_);
    main->set_user_name("dark");
    main->show();
    auto* checking = new updater::UpdateCheckingWindow;
    checking->show_centred();
    control<QLineEdit>(sign_in, "编辑框1")->setText(QStringLiteral("writer"));
    control<QLineEdit>(sign_in, "编辑框2")->setText(QStringLiteral("secret"));
    for (QWidget* window : {static_cast<QWidget*>(sign_in), static_cast<QWidget*>(main), static_cast<QWidget*>(checking)}) {
      QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    check_light_colours({sign_in, main, checking}, dark);
    check_highlight(main);
    QVERIFY(sign_in->grab().save(QStringLiteral(SCREENSHOT_DIR "/signin-dark.png")));
    QVERIFY(main->grab().save(QStringLiteral(SCREENSHOT_DIR "/workspace-dark.png")));

    // The desktop turning dark (or darker) while the windows are open changes nothing.
    const QPalette darker = dark_palette(8);
    QApplication::setPalette(darker);
    check_light_colours({sign_in, main, checking}, darker);
    check_highlight(main);
  }

 private:
  // The colours each control draws with: none from the desktop. (A control with a style
  // sheet draws the colours its sheet gives.)
  void check_light_colours(const std::vector<QWidget*>& windows, const QPalette& dark) {
    const QPalette light = shell::light_palette();
    auto not_from_desktop = [&](QWidget* widget, std::initializer_list<QPalette::ColorRole> roles) {
      for (const QPalette::ColorRole role : roles) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
          // (A desktop may share a colour with the light palette: Fusion's selection blue.)
          const QColor colour = widget->palette().color(group, role);
          if (colour == dark.color(group, role) && colour != light.color(group, role)) {
            qWarning("%s (%s) takes colour role %d (%s) of group %d from the desktop", qPrintable(widget->objectName()),
                     widget->metaObject()->className(), static_cast<int>(role),
                     qPrintable(widget->palette().color(group, role).name()), static_cast<int>(group));
            return false;
          }
        }
      }
      return true;
    };
    for (QWidget* window : windows) {
      QVERIFY(not_from_desktop(window, {QPalette::Window, QPalette::WindowText}));
      for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QCheckBox*>(widget)) {
          QVERIFY(not_from_desktop(widget, {QPalette::WindowText}));
        } else if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) {
          QVERIFY(not_from_desktop(widget, {QPalette::Text, QPalette::Base, QPalette::PlaceholderText,
                                            QPalette::Highlight, QPalette::HighlightedText}));
        } else if (qobject_cast<QComboBox*>(widget)) {
          QVERIFY(not_from_desktop(widget, {QPalette::Text, QPalette::Base, QPalette::ButtonText, QPalette::Button}));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
          const QString sheet = button->styleSheet();
          if (!(sheet.contains(QStringLiteral("color:")) && sheet.contains(QStringLiteral("background")))) {
            QVERIFY(not_from_desktop(widget, {QPalette::ButtonText, QPalette::Button}));
          }
        }
      }
      // The typed account and password, the article and the results: dark on white.
      for (auto* edit : window->findChildren<QLineEdit*>()) QVERIFY(edit->palette().color(QPalette::Text).lightness() < 100);
      for (auto* edit : window->findChildren<QPlainTextEdit*>()) {
        QVERIFY(edit->palette().color(QPalette::Text).lightness() < 160);
        QVERIFY(edit->palette().color(QPalette::Base).lightness() > 200);
      }
    }
  }

  // The changed words: dark text on their pale mark, and drawn so.
  void check_highlight(QWidget* main) {
    auto* after = control<QPlainTextEdit>(main, "超级编辑框3");
    const QList<QTextEdit::ExtraSelection> marks = after->extraSelections();
    QVERIFY(!marks.isEmpty());
    for (const QTextEdit::ExtraSelection& mark : marks) {
      QVERIFY(mark.format.hasProperty(QTextFormat::ForegroundBrush));
      QVERIFY(contrast(mark.format.foreground().color(), mark.format.background().color()) >= 4.5);
    }
    QTextCursor first(after->document());
    first.setPosition(marks.first().cursor.selectionStart());
    const QRect glyphs = after->cursorRect(first).adjusted(0, 0, after->fontMetrics().horizontalAdvance(QChar(0x4E00)), 0);
    const QImage shown = after->viewport()->grab(glyphs).toImage();
    int dark_pixels = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) dark_pixels += QColor(shown.pixel(x, y)).lightness() < 100 ? 1 : 0;
    }
    QVERIFY2(dark_pixels > 0, "the highlighted words are not drawn in a dark colour");
  }

  QPalette desktop_palette_;
  std::unique_ptr<testsupport::TempFolder> folder_;
  // The windows only need a record to hold: nothing here signs in.
  std::shared_ptr<shell::SessionState> session_ = std::make_shared<shell::SessionState>();
};

QTEST_MAIN(WindowScreensTest)
#include "window_screens_test.moc"
