/*
 * A window-modal dialog for editing a list of protected words: the list starts from `words`, words
 * are typed in and added or removed, and OK hands the final list to `save` before closing, while
 * Cancel closes without calling it. Enter in the word box is caught by an event filter and adds
 * the word, and no button is default, so Enter never closes the dialog.
 */
#include "workspace/gui/protected_words_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/gui/light_palette.h"

namespace workspace {

ProtectedWordsDialog::ProtectedWordsDialog(QWidget* parent, const QStringList& words,
                                           std::function<void(const QStringList&)> save)
    : QDialog(parent), save_(std::move(save)) {
  setObjectName(QStringLiteral("ProtectedWordsDialog"));
  setWindowTitle(QStringLiteral("保护词"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);
  shell::use_light_palette(this);
  resize(320, 360);

  auto* explanation = new QLabel(QStringLiteral("改写后，原文中这些词被改动的地方会自动恢复原样（品牌名、产品名、关键词等）。"), this);
  explanation->setWordWrap(true);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("protected_list"));
  list_->setAccessibleName(QStringLiteral("保护词列表"));
  list_->addItems(words);
  word_ = new QLineEdit(this);
  word_->setObjectName(QStringLiteral("protected_word"));
  word_->setAccessibleName(QStringLiteral("新的保护词"));
  word_->setPlaceholderText(QStringLiteral("输入一个词"));
  add_ = new QPushButton(QStringLiteral("添加"), this);
  add_->setObjectName(QStringLiteral("protected_add"));
  remove_ = new QPushButton(QStringLiteral("删除"), this);
  remove_->setObjectName(QStringLiteral("protected_remove"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("protected_buttons"));
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("protected_ok"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  // Enter belongs to the word box (it adds the word), never closes the dialog.
  for (QPushButton* button : {buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel)}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  auto* typing = new QHBoxLayout;
  typing->addWidget(word_, 1);
  typing->addWidget(add_);
  typing->addWidget(remove_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(explanation);
  column->addWidget(list_, 1);
  column->addLayout(typing);
  column->addWidget(buttons);

  connect(add_, &QPushButton::clicked, this, &ProtectedWordsDialog::add_typed);
  // Add and Remove are not auto-default either, since a focused auto-default button would take
  // Enter.
  for (QPushButton* button : {add_, remove_}) button->setAutoDefault(false);
  word_->installEventFilter(this);
  connect(remove_, &QPushButton::clicked, this, &ProtectedWordsDialog::remove_chosen);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // A word left typed but not added is added first, so it is saved too.
    if (!word_->text().trimmed().isEmpty()) add_typed();  // a word typed but not added yet counts
    // save may be empty; the dialog then only closes.
    if (save_) save_(this->words());
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool ProtectedWordsDialog::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the word box adds the word rather than closing the dialog.
  if (watched == word_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      add_typed();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

QStringList ProtectedWordsDialog::words() const {
  QStringList out;
  for (int i = 0; i < list_->count(); ++i) out.append(list_->item(i)->text());
  return out;
}

// The box is cleared even when nothing is added. Blank words and duplicates, compared after
// trimming and with case counted, are dropped; a new word becomes the current row.
void ProtectedWordsDialog::add_typed() {
  const QString word = word_->text().trimmed();
  word_->clear();
  if (word.isEmpty() || words().contains(word)) return;
  list_->addItem(word);
  list_->setCurrentRow(list_->count() - 1);
}

void ProtectedWordsDialog::remove_chosen() {
  // With no current row, takeItem(-1) returns null and deleting null does nothing, so Remove with
  // nothing chosen has no effect.
  delete list_->takeItem(list_->currentRow());
}

}  // namespace workspace
