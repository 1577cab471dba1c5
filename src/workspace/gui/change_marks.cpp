/*
 * Marks a rewrite's changes on the before and after boxes as extra selections and answers tooltip
 * hovers over either box. show turns each pair's box offsets into cursor selections in both
 * documents, and each changed span into a selection in the after box. apply rebuilds both boxes'
 * selection lists from those cursors and the drawn_, old_ and hovered_ flags, and every setter
 * calls it. The event filter on both viewports maps a tooltip point to a character, finds the pair
 * there, sets the hover and shows the other side's text; leaving a viewport clears the hover.
 */
#include "workspace/gui/change_marks.h"

#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolTip>
#include <algorithm>

namespace workspace {
namespace {

// The window keeps a fixed light palette: every mark carries dark text of its own so it
// reads on its background whatever the desktop's colours.
struct MarkLook {
  // Both colours are set on every mark, so a mark's look does not depend on the box's own
  // foreground.
  QColor background, text;
};
// The plain marks; the partner looks below are used only for the hovered pair, and kOldMark
// replaces all of them while set_old(true) holds.
const MarkLook kAfterMark{QColor(0xFE, 0xF3, 0xC7), QColor(0x11, 0x18, 0x27)};        // soft amber
const MarkLook kBeforeMark{QColor(0xFD, 0xE2, 0xE2), QColor(0x7F, 0x1D, 0x1D)};       // soft rose
const MarkLook kAfterPartner{QColor(0xFC, 0xD3, 0x4D), QColor(0x11, 0x18, 0x27)};     // amber, stronger
const MarkLook kBeforePartner{QColor(0xFC, 0xA5, 0xA5), QColor(0x45, 0x0A, 0x0A)};    // rose, stronger
const MarkLook kOldMark{QColor(0xF9, 0xF6, 0xEC), QColor(0x9C, 0xA3, 0xAF)};          // faded, as old text

// Selects [start, start + length) with both ends clamped to the last place before the document's
// closing separator, so offsets past the text give a shorter or empty selection. Example: for a
// 10-character text characterCount() is 11 and end_of_text 10, so start 8 with length 5 selects 8
// to 10. A zero length gives an empty cursor at start, which later code treats as an empty side.
QTextCursor span_cursor(QPlainTextEdit* box, std::size_t start, std::size_t length) {
  QTextCursor cursor(box->document());
  const int end_of_text = box->document()->characterCount() - 1;
  cursor.setPosition(std::min(static_cast<int>(start), end_of_text));
  cursor.setPosition(std::min(static_cast<int>(start + length), end_of_text), QTextCursor::KeepAnchor);
  return cursor;
}

// Underline is asked for only for the hovered pair's marks, as apply passes it.
QTextEdit::ExtraSelection mark(const QTextCursor& cursor, const MarkLook& look, bool underline) {
  QTextEdit::ExtraSelection selection;
  selection.cursor = cursor;
  selection.format.setBackground(look.background);
  selection.format.setForeground(look.text);
  if (underline) selection.format.setFontUnderline(true);
  return selection;
}

// Whether the character at `position` belongs to the span.
bool on_span(const QTextCursor& span, int position) {
  // An empty cursor covers no character, so an empty side never matches here. The span is half
  // open: a selection from 4 to 7 covers characters 4, 5 and 6.
  if (!span.hasSelection()) return false;
  return position >= span.selectionStart() && position < span.selectionEnd();
}

}  // namespace

int character_at(const QPlainTextEdit* box, QPoint point) {
  // The nearest cursor place may be after the character under the point.
  const QTextCursor cursor = box->cursorForPosition(point);
  const int position = cursor.position();
  // Pointing at the right half of character 3 gives the caret place 4, whose left edge lies right
  // of the point, so 3 is returned; at place 0 there is nothing before it to step back to.
  return position > 0 && box->cursorRect(cursor).left() > point.x() ? position - 1 : position;
}

namespace {

// Long sides are cut in the tooltip: it names the change, it is no reader.
QString shortened(QString text) {
  // Line breaks become spaces so the tooltip stays on one line; then a text over 120 characters is
  // cut to 120 plus an ellipsis, and one of exactly 120 is kept whole.
  constexpr int kMostShown = 120;
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text.size() > kMostShown ? text.left(kMostShown) + QStringLiteral("…") : text;
}

}  // namespace

// The filter goes on the viewports because they, not the edits themselves, receive the tooltip and
// leave events that eventFilter handles.
ChangeMarks::ChangeMarks(QPlainTextEdit* before, QPlainTextEdit* after, QObject* parent)
    : QObject(parent), before_box_(before), after_box_(after) {
  for (QPlainTextEdit* box : {before_box_, after_box_}) {
    box->viewport()->installEventFilter(this);
    box->viewport()->setMouseTracking(true);
  }
}

// Replaces every mark. The hover is reset because old pair indices no longer mean anything. The
// offsets must match the boxes' current text; span_cursor's clamping only keeps them inside it.
void ChangeMarks::show(const RewriteChanges& changes) {
  pairs_.clear();
  changed_.clear();
  hovered_ = -1;
  for (const ChangePair& pair : changes.pairs) {
    pairs_.push_back({span_cursor(before_box_, pair.before.box_start, pair.before.box_length),
                      span_cursor(after_box_, pair.after.box_start, pair.after.box_length)});
  }
  for (const ChangedSpan& span : changes.changed) changed_.push_back(span_cursor(after_box_, span.box_start, span.box_length));
  apply();
}

void ChangeMarks::clear() {
  pairs_.clear();
  changed_.clear();
  hovered_ = -1;
  apply();
}

// The marks are kept either way; only apply decides whether they are drawn.
void ChangeMarks::set_drawn(bool drawn) {
  drawn_ = drawn;
  apply();
}

void ChangeMarks::set_old(bool old) {
  old_ = old;
  apply();
}

// An index past the last pair counts as no hover. Setting the same value again skips the redraw,
// which matters because every tooltip event calls this.
void ChangeMarks::set_hovered(int pair) {
  if (pair >= pair_count()) pair = -1;
  if (pair == hovered_) return;
  hovered_ = pair;
  apply();
}

// The first matching pair wins. An empty after side, where words were only removed, has no
// character, so it matches when the position equals its caret place, letting a hover at that gap
// show what was removed.
int ChangeMarks::pair_at_after(int position) const {
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    const QTextCursor& side = pairs_[i].after;
    if (on_span(side, position) || (!side.hasSelection() && side.position() == position)) return static_cast<int>(i);
  }
  return -1;
}

// Unlike the after side, an empty before side (an added word) is never found here.
int ChangeMarks::pair_at_before(int position) const {
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    if (on_span(pairs_[i].before, position)) return static_cast<int>(i);
  }
  return -1;
}

// selectedText gives line breaks as U+2029; they are turned back into newlines. at() throws for an
// index out of range.
QString ChangeMarks::before_side(int pair) const {
  return pairs_.at(static_cast<std::size_t>(pair)).before.selectedText().replace(QChar::ParagraphSeparator,
                                                                                 QLatin1Char('\n'));
}

QString ChangeMarks::after_side(int pair) const {
  return pairs_.at(static_cast<std::size_t>(pair)).after.selectedText().replace(QChar::ParagraphSeparator,
                                                                                QLatin1Char('\n'));
}

QString ChangeMarks::after_tooltip(int pair) const {
  const QString side = before_side(pair);
  return QStringLiteral("原文：") + (side.isEmpty() ? QStringLiteral("（无，新加的词）") : shortened(side));
}

QString ChangeMarks::before_tooltip(int pair) const {
  const QString side = after_side(pair);
  return QStringLiteral("改为：") + (side.isEmpty() ? QStringLiteral("（已删除）") : shortened(side));
}

// Rebuilds both lists from scratch and installs them even when empty, so clearing or turning
// drawing off removes the old marks. Example: with hovered_ 2 and old_ false, pair 2's before side
// takes kBeforePartner underlined, and its after side is appended after all changed spans in
// kAfterPartner. While old_ is set, everything is faded and no partner is drawn.
void ChangeMarks::apply() {
  QList<QTextEdit::ExtraSelection> before_marks, after_marks;
  if (drawn_) {
    for (const QTextCursor& span : changed_) {
      if (span.hasSelection()) after_marks.append(mark(span, old_ ? kOldMark : kAfterMark, false));
    }
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
      const bool partner = static_cast<int>(i) == hovered_ && !old_;
      if (pairs_[i].before.hasSelection()) {
        before_marks.append(mark(pairs_[i].before, old_ ? kOldMark : partner ? kBeforePartner : kBeforeMark, partner));
      }
      if (partner && pairs_[i].after.hasSelection()) after_marks.append(mark(pairs_[i].after, kAfterPartner, true));
    }
  }
  before_box_->setExtraSelections(before_marks);
  after_box_->setExtraSelections(after_marks);
}

// Events from other objects go straight to the base filter. With no pair under the point, the
// tooltip is hidden and the event ignored, yet true is returned so the box shows no tooltip of its
// own. Leave clears the hover and then passes the event on.
bool ChangeMarks::eventFilter(QObject* watched, QEvent* event) {
  const bool over_after = watched == after_box_->viewport();
  if (!over_after && watched != before_box_->viewport()) return QObject::eventFilter(watched, event);
  QPlainTextEdit* box = over_after ? after_box_ : before_box_;
  switch (event->type()) {
    case QEvent::ToolTip: {
      const auto* help = static_cast<QHelpEvent*>(event);
      const int position = character_at(box, help->pos());
      const int pair = !drawn_ ? -1 : over_after ? pair_at_after(position) : pair_at_before(position);
      set_hovered(pair);
      if (pair < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
      }
      QToolTip::showText(help->globalPos(), over_after ? after_tooltip(pair) : before_tooltip(pair), box->viewport());
      return true;
    }
    case QEvent::Leave:
      set_hovered(-1);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace workspace
