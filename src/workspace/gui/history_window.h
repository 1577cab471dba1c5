// The history of finished rewrites of one account: newest first, filtered as the writer
// types, and for the chosen entry its two texts, putting it back into the workspace,
// copying its result, deleting it; or deleting everything after a question. Every query
// runs on the history's own thread.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "workspace/history_store.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace workspace {

class ChangeMarks;

class HistoryWindow : public QWidget {
  Q_OBJECT
 public:
  // `put_back` receives the chosen entry when the writer puts it back into the workspace.
  HistoryWindow(std::string account, std::function<void(const HistoryEntry&)> put_back, QWidget* parent = nullptr);

  // Reloads the first page for the search box as it is now.
  void reload();

  static constexpr int kPageSize = 50;
  static constexpr int kSearchPauseMs = 150;

 signals:
  // A page of entries has arrived and is shown (tests wait for it).
  void entries_shown();
  // The chosen entry's changes are marked.
  void marks_shown();

 private:
  void load_page(bool append);
  void show_entries(std::vector<HistoryEntry> entries, int damaged, bool append, int query);
  void show_selected();
  const HistoryEntry* selected() const;
  void put_back_selected();
  void copy_selected();
  void delete_selected();
  void delete_all();

  std::string account_;
  std::function<void(const HistoryEntry&)> put_back_;
  std::vector<HistoryEntry> entries_;  // as listed, newest first
  int query_ = 0;                      // answers to older queries are dropped
  int damaged_ = 0;                    // damaged entries skipped by the pages shown

  QLineEdit* search_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* more_ = nullptr;
  QLabel* damaged_label_ = nullptr;  // says how many damaged entries were skipped, if any
  QLabel* details_ = nullptr;
  QPlainTextEdit* before_ = nullptr;
  QPlainTextEdit* after_ = nullptr;
  ChangeMarks* marks_ = nullptr;  // the chosen entry's changes on both boxes, as in the workspace
  int shown_entry_ = 0;           // marks of an entry no longer shown are dropped
  QPushButton* restore_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* delete_all_ = nullptr;
};

}  // namespace workspace
