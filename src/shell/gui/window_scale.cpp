#include "shell/gui/window_scale.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontInfo>
#include <QLayout>
#include <QRadioButton>
#include <QStyle>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "shell/gui/fitted_artwork.h"
#include "shell/gui/screen_fit.h"

namespace shell {

namespace {

// Kept on the window: its factor and design size; on each control: its design values.
constexpr char kScale[] = "shell_window_scale";
constexpr char kDesignSize[] = "shell_design_size";
constexpr char kDesignGeometry[] = "shell_design_geometry";
constexpr char kDesignFontPixels[] = "shell_design_font_pixels";
constexpr char kDesignStyleSheet[] = "shell_design_style_sheet";
constexpr char kFollowsScreen[] = "shell_follows_screen";

int scaled_coordinate(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

// Rounded down, so a text never grows past the room its label was given.
int scaled_font_pixels(double pixels, double scale) {
  return std::max(1, static_cast<int>(std::floor(pixels * scale + 1e-6)));
}

// Both edges scaled, so neighbouring controls stay neighbours without gaps or overlaps.
QRect scaled(const QRect& design, double scale) {
  const int left = scaled_coordinate(design.x(), scale);
  const int top = scaled_coordinate(design.y(), scale);
  return {left, top, scaled_coordinate(design.x() + design.width(), scale) - left,
          scaled_coordinate(design.y() + design.height(), scale) - top};
}

// A check box's square is drawn by the style at its own size: the box keeps room for it
// whole, around the same centre, rather than showing a clipped corner.
QRect with_whole_indicator(const QWidget* control, const QRect& place) {
  if (qobject_cast<const QCheckBox*>(control) == nullptr && qobject_cast<const QRadioButton*>(control) == nullptr) {
    return place;
  }
  const QSize indicator(control->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, control),
                        control->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, control));
  const QSize size = place.size().expandedTo(indicator);
  return {place.center() - QPoint(size.width() / 2, size.height() / 2), size};
}

QSize scaled_down(QSize design, double scale) {
  return {static_cast<int>(std::floor(design.width() * scale + 1e-9)),
          static_cast<int>(std::floor(design.height() * scale + 1e-9))};
}

double font_pixels(const QFont& font) {
  return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// Plain containers and stacked pages place their children by hand; Qt's own controls place
// their inner parts themselves.
bool places_children_by_hand(const QWidget* widget) {
  return widget->metaObject() == &QWidget::staticMetaObject || qobject_cast<const QStackedWidget*>(widget) != nullptr;
}

template <typename Visit>
void for_each_control(QWidget* container, const Visit& visit) {
  const QLayout* layout = container->layout();
  for (QObject* child : container->children()) {
    auto* control = qobject_cast<QWidget*>(child);
    if (control == nullptr || control->isWindow()) continue;
    visit(control, layout == nullptr || layout->indexOf(control) < 0);
    if (places_children_by_hand(control)) for_each_control(control, visit);
  }
}

// Every design value is read before any is changed: a font set on a container would
// otherwise reach the children that inherit it before their own size is recorded.
void record_design(QWidget* window) {
  if (!window->property(kDesignSize).isValid()) window->setProperty(kDesignSize, window->size());
  for_each_control(window, [](QWidget* control, bool placed_by_hand) {
    if (placed_by_hand && !control->property(kDesignGeometry).isValid()) {
      control->setProperty(kDesignGeometry, control->geometry());
    }
    if (!control->property(kDesignFontPixels).isValid()) {
      control->setProperty(kDesignFontPixels, font_pixels(control->font()));
    }
    if (!control->property(kDesignStyleSheet).isValid() && control->styleSheet().contains(QStringLiteral("px"))) {
      control->setProperty(kDesignStyleSheet, control->styleSheet());
    }
  });
}

void set_font_pixels(QWidget* control, double design_pixels, double scale) {
  QFont font = control->font();
  const int pixels = scaled_font_pixels(design_pixels, scale);
  if (font.pixelSize() == pixels) return;
  font.setPixelSize(pixels);
  control->setFont(font);
}

}  // namespace

QString scaled_style_sheet(const QString& sheet, double scale) {
  static const QRegularExpression length(QStringLiteral("(font-size\\s*:\\s*)?(\\d+(?:\\.\\d+)?)px"));
  QString result;
  qsizetype done = 0;
  for (QRegularExpressionMatchIterator found = length.globalMatch(sheet); found.hasNext();) {
    const QRegularExpressionMatch match = found.next();
    result += sheet.mid(done, match.capturedStart() - done);
    const double value = match.captured(2).toDouble();
    const bool font_size = match.capturedLength(1) > 0;
    const int scaled_value = font_size ? scaled_font_pixels(value, scale)
                             : value > 0 ? std::max(1, static_cast<int>(std::lround(value * scale)))
                                         : 0;
    result += match.captured(1) + QString::number(scaled_value) + QStringLiteral("px");
    done = match.capturedEnd();
  }
  return result + sheet.mid(done);
}

void apply_window_scale(QWidget* window, double scale) {
  // Never scaled and asked to stay as designed: nothing to touch.
  if (scale == 1.0 && !window->property(kScale).isValid()) return;
  record_design(window);
  window->setProperty(kScale, scale);
  const QSize design_size = window->property(kDesignSize).toSize();
  if (window->minimumSize() == window->maximumSize()) {
    window->setFixedSize(scaled_down(design_size, scale));
  } else {
    window->resize(scaled_down(design_size, scale));
  }
  for_each_control(window, [scale](QWidget* control, bool placed_by_hand) {
    if (placed_by_hand) {
      control->setGeometry(with_whole_indicator(control, scaled(control->property(kDesignGeometry).toRect(), scale)));
    }
    set_font_pixels(control, control->property(kDesignFontPixels).toDouble(), scale);
    const QString sheet = control->property(kDesignStyleSheet).toString();
    if (!sheet.isEmpty()) control->setStyleSheet(scaled_style_sheet(sheet, scale));
  });
  refresh_artwork(window);
  window->update();
}

namespace {

ScreenFit fit_on(const QWidget* window, const QScreen* screen) {
  const QSize design = window->property(kDesignSize).isValid() ? window->property(kDesignSize).toSize() : window->size();
  const QSize frame = frame_allowance(window);
  return fit_scaled(design, screen->availableGeometry().adjusted(0, 0, -frame.width(), -frame.height()));
}

// A window moved to another screen is drawn again at the factor that screen calls for (up
// to its design size), and kept with its top edge inside the usable area, so a window dragged
// from a large screen onto a small one still fits and can be moved and closed there.
class ScreenFollower : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ScreenChangeInternal && watched == parent()) refit(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  static void refit(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) return;
    const ScreenFit fit = fit_on(window, screen);
    if (std::abs(fit.scale - window_scale(window)) < 1e-9) return;
    apply_window_scale(window, fit.scale);
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(std::clamp(window->x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
                 std::clamp(window->y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
  }
};

}  // namespace

void fit_fixed_window(QWidget* window) {
  QScreen* screen = screen_for_new_window();
  if (screen == nullptr) return;
  const ScreenFit fit = fit_on(window, screen);
  window->setScreen(screen);
  apply_window_scale(window, fit.scale);
  window->move(fit.frame.topLeft());
  if (!window->property(kFollowsScreen).toBool()) {
    window->setProperty(kFollowsScreen, true);
    window->installEventFilter(new ScreenFollower(window));
  }
}

double window_scale(const QWidget* widget) {
  const QVariant scale = widget->window()->property(kScale);
  return scale.isValid() ? scale.toDouble() : 1.0;
}

QRect design_geometry(const QWidget* widget) {
  if (widget->isWindow()) {
    const QVariant size = widget->property(kDesignSize);
    return {widget->pos(), size.isValid() ? size.toSize() : widget->size()};
  }
  const QVariant place = widget->property(kDesignGeometry);
  return place.isValid() ? place.toRect() : widget->geometry();
}

void set_design_font(QWidget* widget, const QFont& font) {
  const double scale = window_scale(widget);
  if (scale == 1.0 && !widget->property(kDesignFontPixels).isValid()) return widget->setFont(font);
  widget->setProperty(kDesignFontPixels, font_pixels(font));
  QFont scaled_font = font;
  scaled_font.setPixelSize(scaled_font_pixels(font_pixels(font), scale));
  widget->setFont(scaled_font);
}

QRect scaled_rect(const QWidget* widget, const QRect& design) { return scaled(design, window_scale(widget)); }

}  // namespace shell
