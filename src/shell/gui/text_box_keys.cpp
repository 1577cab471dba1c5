#include "shell/gui/text_box_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace shell {

namespace {

class FormKeys : public QObject {
 public:
  explicit FormKeys(QPlainTextEdit* box) : QObject(box), box_(box) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != box_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
      box_->clearFocus();
      return true;
    }
    // Plain Tab and Shift+Tab already move (tabChangesFocus); with Ctrl the box would take them.
    if ((modifiers & Qt::ControlModifier) && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
      const bool forward = key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
      move_focus(forward);
      return true;
    }
    return false;
  }

 private:
  // Walks the window's focus chain as Tab does, skipping what cannot take focus from Tab.
  void move_focus(bool forward) {
    QWidget* candidate = box_;
    do {
      candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
      if (candidate->isVisible() && candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus) &&
          candidate->window() == box_->window()) {
        candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
      }
    } while (candidate != box_);
  }

  QPlainTextEdit* box_;
};

}  // namespace

void use_form_keys(QPlainTextEdit* box) {
  box->setTabChangesFocus(true);
  box->installEventFilter(new FormKeys(box));
}

}  // namespace shell
