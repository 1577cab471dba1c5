// The writer's protected words: a short list edited in a small dialog (add, remove), saved
// when the dialog is accepted. Opened window-modal without waiting for it.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace workspace {

class ProtectedWordsDialog : public QDialog {
  Q_OBJECT
 public:
  // `save` gets the list when the writer presses 确定.
  ProtectedWordsDialog(QWidget* parent, const QStringList& words, std::function<void(const QStringList&)> save);

  QStringList words() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void add_typed();
  void remove_chosen();

  QListWidget* list_ = nullptr;
  QLineEdit* word_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  std::function<void(const QStringList&)> save_;
};

}  // namespace workspace
