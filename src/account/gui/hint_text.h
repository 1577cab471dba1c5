// Grey hint texts in empty edit boxes ("请输入账号"), painted by the program itself: shown
// while the box is empty, with or without the keyboard focus, gone with the first character
// and back when the box is emptied again.
//
// Works on QLineEdit, QPlainTextEdit and QTextEdit. Single-line boxes show the hint
// vertically centred with the box's own horizontal alignment; multi-line boxes show it from
// the top-left corner (or centred / right-aligned by their alignment), wrapped at words.
#pragma once

#include <QColor>
#include <QObject>
#include <string>

class QWidget;

namespace account {

inline const QColor kHintGrey{128, 128, 128};

// Gives `box` the hint `hint_gbk` in `colour` (grey when !colour_given). `parent` is the
// window that receives the box's notifications; it is prepared once however many of its
// boxes get hints, and each box once however often it is given one (a second call replaces
// text and colour). An empty hint is accepted and draws nothing. False when the box is not an
// edit box, in which case nothing was changed.
bool attach_hint_text(QWidget* parent, QWidget* box, const std::string& hint_gbk,
                      QColor colour = kHintGrey, bool colour_given = true);

// Marks the hint as shown and has the empty box repaint it.
void draw_hint(QWidget* box);
// Removes a shown hint; does nothing when the hint is not shown.
void erase_hint(QWidget* box);

// Whether the hint is currently painted on the box.
bool hint_shown(const QWidget* box);

// What a box with a hint tells its parent: its text is about to change (Update: the hint is
// wiped before the box repaints), it gained or lost the focus, its text changed.
enum class HintNotification { Update, SetFocus, KillFocus, Change };

// Sits on the parent window; receives the notifications of every box with a hint.
class HintParent : public QObject {
  Q_OBJECT
 public:
  explicit HintParent(QWidget* parent);
  void hint_parent_proc(QWidget* box, HintNotification code);
};

// Sits on each box (and on the viewport of a multi-line box): paints the hint on top of what
// the box painted, and reports focus changes to the parent.
class HintEditFilter : public QObject {
  Q_OBJECT
 public:
  HintEditFilter(QWidget* box, HintParent* parent);
  bool eventFilter(QObject* watched, QEvent* event) override { return hint_edit_proc(watched, event); }
  bool hint_edit_proc(QObject* watched, QEvent* event);

 private:
  QWidget* box_;
  HintParent* parent_;
  bool in_paint_ = false;
};

}  // namespace account
