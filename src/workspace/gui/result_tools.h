// The tools of the result boxes: the changes marked on both sides (with a toggle), the
// rewrite rate, copying the result and saving it to a text file. The texts in the boxes stay plain
// text: the highlight is drawn over them, never part of them.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "workspace/rewrite_changes.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace workspace {

class ChangeMarks;

// What the save dialog answered: the file, and whether the text before goes in too.
struct SaveChoice {
  QString path;  // empty: cancelled
  bool with_before = false;
};

class ResultTools : public QObject {
  Q_OBJECT
 public:
  ResultTools(QWidget* window, QPlainTextEdit* before, QPlainTextEdit* after, QLabel* status);

  // After a finished request: the spans of the after box that are new, and the rate.
  void show_changes(const RewriteChanges& changes);
  // No highlight, no rate.
  void clear();
  // While a new pass runs the last result's highlight and rate stay, paler.
  void show_old(bool old);

  void copy_result();
  void save_result();

  // Where the save dialog opens: the folder of the last save, else the user's Documents
  // folder (their home when there is none), with the proposed file name.
  QString proposed_save_path() const;

  // Test hook: answer the save dialog with this instead of showing it (nullptr: the dialog).
  static void set_save_dialog_for_testing(std::function<SaveChoice()> answer);

  QPushButton* highlight_toggle() const { return highlight_; }
  ChangeMarks* marks() const { return marks_; }

 signals:
  // Marks and rate now belong to the texts the boxes hold.
  void changes_shown();

 private:
  void apply_highlight();

  QPlainTextEdit* before_;
  QPlainTextEdit* after_;
  QLabel* status_;
  QPushButton* highlight_ = nullptr;  // 按钮_高亮
  QPushButton* copy_ = nullptr;       // 按钮_复制
  QPushButton* save_ = nullptr;       // 按钮_保存
  QLabel* rate_ = nullptr;            // 透明标签_改写率
  bool old_ = false;
  QString last_save_folder_;  // empty until the first save
  ChangeMarks* marks_ = nullptr;
};

}  // namespace workspace
