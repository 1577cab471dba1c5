/*
 * Gives labels their accessible names by tagging each label with a dynamic property. A factory,
 * installed once, reads those tags. A label tagged as decoration gets an interface that reports it
 * invisible. A label with a caption gets one whose name joins caption and text. An untagged label
 * falls through to Qt's default interface, and announce_status sends a value-change event so
 * screen readers speak a status again.
 */
#include "shell/gui/accessible_labels.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

namespace shell {

namespace {

constexpr char kCaption[] = "rewrite_accessible_caption";
constexpr char kStatusLine[] = "rewrite_accessible_status_line";
constexpr char kDecoration[] = "rewrite_accessible_decoration";

// Reported as invisible, which is how assistive technology is told to skip an object.
class Decoration : public QAccessibleWidget {
 public:
  explicit Decoration(QWidget* picture) : QAccessibleWidget(picture, QAccessible::Graphic) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = true;
    return state;
  }
};

class CaptionedLabel : public QAccessibleWidget {
 public:
  CaptionedLabel(QLabel* label, bool status_line)
      : QAccessibleWidget(label, status_line ? QAccessible::StatusBar : QAccessible::StaticText),
        status_line_(status_line) {}

  QString text(QAccessible::Text kind) const override {
    // The factory builds this interface only for a QLabel, so the static cast holds.
    const auto* label = static_cast<const QLabel*>(widget());
    const QString caption = label->property(kCaption).toString();
    switch (kind) {
      case QAccessible::Name:
        if (label->text().isEmpty()) return caption;
        // A status line joins with a full-width colon and other labels with a space: caption "状态"
        // and text "完成" give "状态：完成". Empty text gives the caption alone.
        return caption + (status_line_ ? QStringLiteral("：") : QStringLiteral(" ")) + label->text();
      case QAccessible::Value:
        return label->text();
      default:
        return QAccessibleWidget::text(kind);
    }
  }

 private:
  bool status_line_;
};

QAccessibleInterface* captioned_labels(const QString& class_name, QObject* object) {
  if (class_name != QStringLiteral("QLabel")) return nullptr;
  auto* label = qobject_cast<QLabel*>(object);
  if (label == nullptr) return nullptr;
  // The decoration tag wins when a label carries both it and a caption.
  if (label->property(kDecoration).toBool()) return new Decoration(label);
  // With no caption, null hands the label back to Qt's default interface.
  if (!label->property(kCaption).isValid()) return nullptr;
  return new CaptionedLabel(label, label->property(kStatusLine).toBool());
}

void install_factory_once() {
  // The static's initializer runs only once, so repeated calls install the factory a single time.
  static const bool installed = [] {
    QAccessible::installFactory(&captioned_labels);
    return true;
  }();
  (void)installed;
}

}  // namespace

void read_with_caption(QLabel* label, const QString& caption) {
  install_factory_once();
  label->setProperty(kCaption, caption);
}

void make_status_line(QLabel* label, const QString& caption) {
  install_factory_once();
  label->setProperty(kStatusLine, true);
  label->setProperty(kCaption, caption);
}

void hide_from_screen_readers(QLabel* picture) {
  install_factory_once();
  picture->setProperty(kDecoration, true);
}

void announce_status(QLabel* status_line) {
  // No event is built when no assistive technology is active.
  if (!QAccessible::isActive()) return;
  // The label itself reports a change of its name (AT-SPI readers follow that); the value
  // change is what UI Automation readers speak, and it goes out also when the same status
  // comes again ("转换成功" after "转换成功").
  QAccessibleValueChangeEvent value(status_line, status_line->text());
  QAccessible::updateAccessibility(&value);
}

}  // namespace shell
