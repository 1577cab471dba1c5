/*
 * Paints a hint text over empty QLineEdit, QPlainTextEdit and QTextEdit boxes without changing
 * their contents. attach_hint_text stores the hint's text, colour and a shown flag as dynamic
 * properties on the box. It puts one HintParent on the parent window, found again through a
 * property there, and one HintEditFilter on the box and also on the viewport of a scroll-area box.
 * The filter lets the surface paint itself, draws the hint on top while the box is empty, and
 * passes focus changes to the HintParent; text changes reach the HintParent through the box's
 * textChanged signal. The HintParent then sets or clears the shown flag through draw_hint and
 * erase_hint, and each of these schedules a repaint.
 */
#include "account/gui/hint_text.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include "shell/gui/qt_text.h"

namespace account {
namespace {

// Names of the properties that carry the hint state on the parent and on the box.
constexpr const char* kParentHook = "Tessik_Root_WindowProc";
constexpr const char* kEditHook = "Tessik_Edit_WindowProc";
constexpr const char* kHintText = "Tessik_Edit_WindowText";
constexpr const char* kHintColour = "Tessik_Edit_TextColor";
// Holds 1 or 0 and is read with toInt, so a box that never had a hint reads as not shown.
constexpr const char* kHintShown = "Tessik_Edit_yesorno";

// Only these three Qt types count, and attach_hint_text refuses any other widget, so the casts in
// box_is_empty and text_flags cover every box that gets a hint.
bool is_edit_box(const QWidget* box) {
  return qobject_cast<const QLineEdit*>(box) || qobject_cast<const QPlainTextEdit*>(box) ||
         qobject_cast<const QTextEdit*>(box);
}

// A widget of any other type answers false, so paint_hint is never reached for it.
bool box_is_empty(const QWidget* box) {
  if (auto* line = qobject_cast<const QLineEdit*>(box)) return line->text().isEmpty();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(box)) return plain->document()->isEmpty();
  if (auto* rich = qobject_cast<const QTextEdit*>(box)) return rich->document()->isEmpty();
  return false;
}

// The widget that the box's contents are painted on.
QWidget* paint_surface(QWidget* box) {
  // QPlainTextEdit and QTextEdit are scroll areas that draw their text on the viewport, so their
  // paint events are caught and the hint is drawn there; a QLineEdit paints on itself.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(box)) return area->viewport();
  return box;
}

int text_flags(const QWidget* box) {
  if (auto* line = qobject_cast<const QLineEdit*>(box)) {
    // Keeps the line edit's horizontal alignment but always centres the hint vertically on one
    // line, e.g. a right-aligned box gives AlignRight | AlignVCenter | TextSingleLine.
    return (line->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
  }
  Qt::Alignment alignment = Qt::AlignLeft;
  // A QPlainTextEdit has no alignment of its own and stays left; a QTextEdit lends its horizontal
  // alignment, and multi-line hints start at the top and wrap at words.
  if (auto* rich = qobject_cast<const QTextEdit*>(box)) alignment = rich->alignment() & Qt::AlignHorizontal_Mask;
  return alignment | Qt::AlignTop | Qt::TextWordWrap;
}

// Paints the hint onto the box's surface; called while the surface is being painted.
void paint_hint(QWidget* box) {
  const QString hint = box->property(kHintText).toString();
  // An empty hint leaves the surface as the box painted it and the shown flag untouched.
  if (hint.isEmpty()) return;
  QWidget* surface = paint_surface(box);
  // The painter is opened on the surface that is being painted, which is why this runs only inside
  // that surface's paint event.
  QPainter painter(surface);
  painter.setFont(box->font());
  painter.setPen(box->property(kHintColour).value<QColor>());
  painter.drawText(surface->rect(), text_flags(box), hint);
  // Painting sets the flag as well, so hint_shown answers true after any paint that drew the hint.
  box->setProperty(kHintShown, 1);
}

void notify_parent(QWidget* box, HintParent* parent, HintNotification code) {
  // A null parent drops the notification.
  if (parent != nullptr) parent->hint_parent_proc(box, code);
}

}  // namespace

HintParent::HintParent(QWidget* parent) : QObject(parent) {}

void HintParent::hint_parent_proc(QWidget* box, HintNotification code) {
  // Boxes with no hint text are ignored, so notifications for them never touch the shown flag.
  if (box == nullptr || box->property(kHintText).toString().isEmpty()) return;
  switch (code) {
    case HintNotification::Update:
      // Update only wipes the hint; the Change that follows decides whether it comes back, so
      // typing the first character ends with the hint erased.
      erase_hint(box);
      break;
    case HintNotification::SetFocus:
    case HintNotification::KillFocus:
    case HintNotification::Change:
      // Focus in and out only re-check emptiness, so an empty box keeps its hint whether or not it
      // has the focus.
      if (box_is_empty(box)) {
        draw_hint(box);
      } else {
        erase_hint(box);
      }
      break;
  }
}

// The filter is a child of the box and is deleted with it; box_ is the box even when the filter is
// also installed on the viewport.
HintEditFilter::HintEditFilter(QWidget* box, HintParent* parent) : QObject(box), box_(box), parent_(parent) {}

bool HintEditFilter::hint_edit_proc(QObject* watched, QEvent* event) {
  // While the surface handles the paint event re-sent below, this filter is called again for that
  // same event; returning false at once lets the surface paint normally instead of re-entering.
  if (in_paint_) return false;  // the box's own painting, passed on below
  if (watched == paint_surface(box_) && event->type() == QEvent::Paint) {
    // Let the box paint itself first, then put the hint on top of it.
    in_paint_ = true;
    // Sending the same event synchronously makes the surface draw its own contents first, so the
    // hint lands on top; returning true then keeps the event from being painted a second time.
    QCoreApplication::sendEvent(watched, event);
    in_paint_ = false;
    // Emptiness is checked at paint time rather than taken from the shown flag, so the hint
    // follows what the box actually holds.
    if (box_is_empty(box_)) paint_hint(box_);
    return true;
  }
  // Focus events arrive at the box itself, not at the viewport, so only box_ is checked.
  if (watched == box_ && event->type() == QEvent::FocusIn) notify_parent(box_, parent_, HintNotification::SetFocus);
  if (watched == box_ && event->type() == QEvent::FocusOut) notify_parent(box_, parent_, HintNotification::KillFocus);
  return false;
}

bool attach_hint_text(QWidget* parent, QWidget* box, const std::string& hint_gbk, QColor colour, bool colour_given) {
  // Refuses before creating anything, so a failed call changes nothing on the parent or the box.
  if (parent == nullptr || box == nullptr || !is_edit_box(box)) return false;

  // One HintParent per parent window, found again through the property, so all boxes of that
  // window share it.
  auto* parent_hook = parent->property(kParentHook).value<HintParent*>();
  if (parent_hook == nullptr) {
    parent_hook = new HintParent(parent);
    parent->setProperty(kParentHook, QVariant::fromValue(parent_hook));
  }

  // The edit hook property marks a box that is already wired, so a second call only replaces the
  // text and colour below, without adding a second filter or signal connection.
  if (!box->property(kEditHook).isValid()) {
    auto* filter = new HintEditFilter(box, parent_hook);
    box->installEventFilter(filter);
    // Multi-line boxes also need the filter on the viewport, because their paint events go there.
    if (paint_surface(box) != box) paint_surface(box)->installEventFilter(filter);
    box->setProperty(kEditHook, QVariant::fromValue(static_cast<QObject*>(filter)));
    // A change first wipes the hint (before the box repaints), then decides on the new text.
    auto changed = [box, parent_hook] {
      notify_parent(box, parent_hook, HintNotification::Update);
      notify_parent(box, parent_hook, HintNotification::Change);
    };
    // The HintParent is the context of the connection, so the connection ends when the parent
    // window's hook is destroyed.
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
      QObject::connect(line, &QLineEdit::textChanged, parent_hook, changed);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
      QObject::connect(plain, &QPlainTextEdit::textChanged, parent_hook, changed);
    } else if (auto* rich = qobject_cast<QTextEdit*>(box)) {
      QObject::connect(rich, &QTextEdit::textChanged, parent_hook, changed);
    }
  }

  // When the converted text is empty, no hint shows, because paint_hint and hint_parent_proc both
  // stop on an empty text.
  box->setProperty(kHintText, shell::from_gbk(hint_gbk));
  // When colour_given is false, the colour passed in is ignored and kHintGrey is used.
  box->setProperty(kHintColour, colour_given ? colour : kHintGrey);
  // Repaints now, so an empty box shows the hint without waiting for a focus or text change.
  paint_surface(box)->update();
  return true;
}

void draw_hint(QWidget* box) {
  if (box == nullptr || box->property(kHintText).toString().isEmpty()) return;
  // Only sets the flag and schedules a repaint; the filter draws the hint during that repaint, and
  // only if the box is empty at that moment.
  box->setProperty(kHintShown, 1);
  paint_surface(box)->update();
}

void erase_hint(QWidget* box) {
  // Returns early when the hint is not shown, so repeated Update notifications cause no repaint.
  if (box == nullptr || box->property(kHintShown).toInt() == 0) return;
  box->setProperty(kHintShown, 0);
  // The filter decides from the box's emptiness, so on this repaint an empty box draws the hint
  // again and the flag is set back to 1.
  paint_surface(box)->update();
}

// Reads only the flag; a box never given a hint has no such property and answers false.
bool hint_shown(const QWidget* box) { return box != nullptr && box->property(kHintShown).toInt() != 0; }

}  // namespace account
