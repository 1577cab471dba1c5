// Reviewing a rewrite change by change in the workspace: the result boxes' context menus
// (put back one change, or every change of names, figures and links; rewrite the selected
// sentences again; protect a word; the protected words), the comparison run again on a
// worker after a hand edit, and the protected words of the signed-in account.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTextCursor>
#include <string>
#include <vector>

#include "workspace/rewrite_changes.h"

class QMenu;
class QPlainTextEdit;
class QTimer;

namespace workspace {

class WorkspaceWindow;

class ReviewTools : public QObject {
  Q_OBJECT
 public:
  explicit ReviewTools(WorkspaceWindow* window);

  // The pause after the last hand edit of a result box before the comparison runs again.
  static constexpr int kRecomparePauseMs = 400;

  // The after box gets the before side of the change back; marks, rate and count follow at
  // once. Each is one step for Ctrl+Z.
  void revert(int pair);
  void revert_digits_and_latin();
  // The selected sentences of the after box, alone, to the service (Ctrl+R).
  void rewrite_selection();
  void open_protected_words();
  void protect_selected_word(QPlainTextEdit* box);

  // The signed-in account's protected words (GBK), read once per account.
  const std::vector<std::string>& protected_words();
  // The history entry the result boxes show (its time), updated when sentences are
  // rewritten again; 0: none.
  void set_history_entry(long long time_ms) { history_time_ms_ = time_ms; }

  // The context menu of a box at `pos` (viewport coordinates), shown without waiting.
  QMenu* show_menu(QPlainTextEdit* box, QPoint pos);

  // From the selection's rewrite, on the UI thread: the sentences sent are replaced.
  void put_rewritten_selection(const QString& text);

 signals:
  // The comparison after an edit has been shown.
  void recompared();

 private:
  void edited();
  void recompare_on_worker();
  // Compares the boxes here and now, shows the result, saves the draft; the history entry
  // is updated too when `update_history`.
  void recompare_at_once(bool update_history);
  void show_compared(const RewriteChanges& changes, const std::string& before, const std::string& after,
                     bool update_history);
  void save_protected_words(const std::vector<std::string>& words);

  WorkspaceWindow* window_;
  QTimer* pause_ = nullptr;
  int generation_ = 0;  // a comparison of older texts is dropped
  std::string words_account_;
  bool words_loaded_ = false;
  std::vector<std::string> words_;
  long long history_time_ms_ = 0;
  QTextCursor sent_;  // the sentences being rewritten again, followed through edits
};

}  // namespace workspace
