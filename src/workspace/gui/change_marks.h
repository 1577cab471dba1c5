// The changes of a rewrite marked on both result boxes: in the before box the words that
// were replaced or removed, in the after box the words that are new or changed. Hovering a
// change in either box shows its other side in a tooltip and marks its partner more
// strongly. The marks ride on the boxes' documents, so an edit elsewhere leaves them where
// their words are; the texts themselves stay plain.
#pragma once

#include <QObject>
#include <QString>
#include <QTextCursor>
#include <vector>

#include "workspace/rewrite_changes.h"

class QPlainTextEdit;
class QPoint;

namespace workspace {

// The position of the character under a point of the box's viewport.
int character_at(const QPlainTextEdit* box, QPoint point);

class ChangeMarks : public QObject {
  Q_OBJECT
 public:
  ChangeMarks(QPlainTextEdit* before, QPlainTextEdit* after, QObject* parent);

  // The boxes hold the compared texts (as a box shows them) when this is called.
  void show(const RewriteChanges& changes);
  void clear();
  // The highlight toggle: the marks drawn or not (they are kept either way).
  void set_drawn(bool drawn);
  // While a new pass runs the marks stay, paler.
  void set_old(bool old);

  int pair_count() const { return static_cast<int>(pairs_.size()); }
  // The change at a position of the after box's text (on a character of its after side, or
  // at an empty after side), or -1.
  int pair_at_after(int position) const;
  int pair_at_before(int position) const;
  // The pair's two sides as the boxes now show them.
  QString before_side(int pair) const;
  QString after_side(int pair) const;
  QTextCursor after_cursor(int pair) const { return pairs_.at(static_cast<std::size_t>(pair)).after; }
  // The change hovered (its partner marked strongly), or -1.
  int hovered() const { return hovered_; }
  void set_hovered(int pair);
  // The tooltip a change shows in either box: "原文：…" over the after box, "改为：…" over the
  // before box.
  QString after_tooltip(int pair) const;
  QString before_tooltip(int pair) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Pair {
    QTextCursor before, after;  // selections in the boxes' documents; empty at an empty side
  };
  void apply();

  QPlainTextEdit* before_box_;
  QPlainTextEdit* after_box_;
  std::vector<Pair> pairs_;
  std::vector<QTextCursor> changed_;  // the after box's changed words, touching ones joined
  bool drawn_ = true;
  bool old_ = false;
  int hovered_ = -1;
};

}  // namespace workspace
