/*
 * Adds the review features to the workspace window's boxes. A hand edit in the before or after box
 * raises a generation counter and restarts a 400 ms single-shot timer. When the timer fires, both
 * boxes' texts are compared on a detached thread, and the result is shown only if no later edit or
 * changes_shown happened in the meantime. Context menus on the article, before and after boxes
 * offer word protection. The after box also offers reverting, reverting figures and Latin, and
 * rewriting the selection, all disabled while a pass runs. Reverts and a returned selection
 * rewrite compare again at once, and the protected words are cached per account and stored through
 * ProtectedWordsStore.
 */
#include "workspace/gui/review_tools.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTimer>
#include <thread>

#include "shell/code_pages.h"
#include "shell/gui/message_box.h"
#include "shell/gui/qt_text.h"
#include "shell/gui/return_path.h"
#include "workspace/article_rules.h"
#include "workspace/gui/change_marks.h"
#include "workspace/gui/history_service.h"
#include "workspace/gui/protected_words_dialog.h"
#include "workspace/gui/result_tools.h"
#include "workspace/gui/selection_rewrite_view.h"
#include "workspace/gui/window_rewrite_views.h"
#include "workspace/gui/workspace_window.h"
#include "workspace/protected_words_store.h"
#include "workspace/revert_changes.h"
#include "workspace/rewrite.h"
#include "workspace/sentence_span.h"
#include "workspace/unsendable_characters.h"

namespace workspace {
namespace {

// A protected word is a word or a short name, not a passage.
constexpr int kLongestProtectedWord = 30;

// Returns an empty string when the selection cannot be protected: nothing selected, more than 30
// UTF-16 units after trimming, or spanning a paragraph break, which selectedText reports as
// U+2029. For example, a selection of " 张三 " gives "张三".
QString protectable(const QPlainTextEdit* box) {
  const QString word = box->textCursor().selectedText().trimmed();
  if (word.isEmpty() || word.size() > kLongestProtectedWord || word.contains(QChar::ParagraphSeparator)) return {};
  return word;
}

}  // namespace

ReviewTools::ReviewTools(WorkspaceWindow* window) : QObject(window), window_(window) {
  pause_ = new QTimer(this);
  pause_->setSingleShot(true);
  pause_->setInterval(kRecomparePauseMs);
  connect(pause_, &QTimer::timeout, this, &ReviewTools::recompare_on_worker);
  // Only the result boxes trigger a comparison; edits to the article box do not.
  for (QPlainTextEdit* box : {window_->before_edit_, window_->after_edit_}) {
    connect(box, &QPlainTextEdit::textChanged, this, &ReviewTools::edited);
  }
  // Marks shown for the boxes' texts as they are: nothing older may replace them.
  connect(window_->tools_, &ResultTools::changes_shown, this, [this] {
    // Stopping the timer and raising the generation makes both a pending and a running worker
    // comparison drop their result.
    pause_->stop();
    ++generation_;
  });
  // All three boxes get the custom menu; the after-box entries are added only inside show_menu.
  for (QPlainTextEdit* box : {window_->article_edit_, window_->before_edit_, window_->after_edit_}) {
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this, [this, box](QPoint pos) { show_menu(box, pos); });
  }
  // A widget shortcut on the after box alone, so Ctrl+R only acts when that box has focus; with no
  // auto-repeat, holding the keys sends one request.
  auto* again = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), window_->after_edit_);
  again->setContext(Qt::WidgetShortcut);
  again->setAutoRepeat(false);
  connect(again, &QShortcut::activated, this, &ReviewTools::rewrite_selection);
}

// Builds on the standard edit menu; the menu is deleted when closed, and popup returns without
// waiting.
QMenu* ReviewTools::show_menu(QPlainTextEdit* box, QPoint pos) {
  QMenu* menu = box->createStandardContextMenu(pos);
  menu->setObjectName(QStringLiteral("review_menu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // On an empty menu, value(0) gives nullptr, and inserting before nullptr appends, so the
  // additions still appear.
  QAction* first = menu->actions().value(0);
  // Each entry is owned by the menu and inserted before the first standard action, so the added
  // entries come first, in the order they are added.
  auto add = [&](const QString& caption, bool enabled, auto&& run) {
    auto* action = new QAction(caption, menu);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, run);
    menu->insertAction(first, action);
    return action;
  };
  if (box == window_->after_edit_) {
    ChangeMarks* marks = window_->tools_->marks();
    // A negative index means the click was not on a marked change.
    const int pair = marks->pair_at_after(character_at(box, pos));
    bool any_digits_or_latin = false;
    // Stops at the first before side that holds digits or Latin letters.
    for (int i = 0; i < marks->pair_count() && !any_digits_or_latin; ++i) {
      any_digits_or_latin = holds_digits_or_latin(shell::to_gbk(marks->before_side(i)));
    }
    add(QStringLiteral("恢复原文"), pair >= 0 && !window_->pass_running_, [this, pair] { revert(pair); });
    add(QStringLiteral("恢复所有数字和英文"), any_digits_or_latin && !window_->pass_running_,
        [this] { revert_digits_and_latin(); });
    QAction* again = add(QStringLiteral("重新改写所选"), box->textCursor().hasSelection() && !window_->pass_running_,
                         [this] { rewrite_selection(); });
    // Shows the same key as the constructor's QShortcut next to the entry.
    again->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    menu->insertSeparator(first);
  }
  // Offered in every box; the caption names the word, and the entry is disabled when there is
  // none.
  const QString word = protectable(box);
  add(word.isEmpty() ? QStringLiteral("保护此词") : QStringLiteral("保护此词：%1").arg(word), !word.isEmpty(),
      [this, box] { protect_selected_word(box); });
  // The list belongs to an account, so the entry needs someone signed in.
  add(QStringLiteral("保护词…"), !window_->user_name_.empty(), [this] { open_protected_words(); });
  menu->insertSeparator(first);
  // pos is in viewport coordinates, so it is mapped from the viewport, not from the box.
  menu->popup(box->viewport()->mapToGlobal(pos));
  return menu;
}

// Each change restarts the pause, so the comparison runs once, 400 ms after the last keystroke;
// this includes changes made by code, such as reverts.
void ReviewTools::edited() {
  ++generation_;
  pause_->start();
}

// The generation and both texts are captured now, so the thread never touches the boxes; the
// result goes back through ReturnPath.
void ReviewTools::recompare_on_worker() {
  const int generation = generation_;
  std::thread([back = shell::ReturnPath(this), self = this, generation, before = box_text(window_->before_edit_),
               after = box_text(window_->after_edit_)] {
    RewriteChanges changes = compare_rewrite(before, after);
    back.post([self, generation, before, after, changes = std::move(changes)] {
      // The boxes moved on while it ran: a later comparison follows.
      if (generation != self->generation_) return;
      // Hand edits never update the history entry.
      self->show_compared(changes, before, after, false);
    });
  }).detach();
}

// Compares synchronously; used after a revert or a returned selection, where the marks must match
// the new text right away.
void ReviewTools::recompare_at_once(bool update_history) {
  const std::string before = box_text(window_->before_edit_);
  const std::string after = box_text(window_->after_edit_);
  show_compared(compare_rewrite(before, after), before, after, update_history);
}

void ReviewTools::show_compared(const RewriteChanges& changes, const std::string& before, const std::string& after,
                                bool update_history) {
  // With both boxes empty there is nothing to mark, so the tools are cleared instead of shown.
  if (after.empty() && before.empty()) {
    window_->tools_->clear();
  } else {
    window_->tools_->show_changes(changes);
  }
  window_->show_result_counts(result_count_caption(before), result_count_caption(after));
  // The draft is saved on every comparison, so a hand edit is kept even without a history entry.
  window_->save_result_draft(before, after);
  // The entry is updated only when the boxes show one (a time other than 0) and someone is signed
  // in.
  if (update_history && history_time_ms_ != 0 && !window_->user_name_.empty()) {
    HistoryService::instance().update_after(window_->user_name_, history_time_ms_, after, changes.rate_percent);
  }
  emit recompared();
}

void ReviewTools::revert(int pair) {
  ChangeMarks* marks = window_->tools_->marks();
  // Checked again because revert is public and the menu index may be stale.
  if (pair < 0 || pair >= marks->pair_count() || window_->pass_running_) return;
  QTextCursor side = marks->after_cursor(pair);
  // The edit block makes one Ctrl+Z step.
  side.beginEditBlock();
  side.insertText(marks->before_side(pair));
  side.endEditBlock();
  recompare_at_once(false);
}

void ReviewTools::revert_digits_and_latin() {
  ChangeMarks* marks = window_->tools_->marks();
  // Nothing changes while a pass runs, even when the menu was opened before it started.
  if (window_->pass_running_) return;
  std::vector<int> chosen;
  for (int i = 0; i < marks->pair_count(); ++i) {
    if (holds_digits_or_latin(shell::to_gbk(marks->before_side(i)))) chosen.push_back(i);
  }
  if (chosen.empty()) return;
  // One step for Ctrl+Z; from the last, so each change's place is still where it was found.
  QTextCursor block(window_->after_edit_->document());
  block.beginEditBlock();
  // Goes from the last chosen change to the first, inside the single edit block above.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    QTextCursor side = marks->after_cursor(*it);
    side.insertText(marks->before_side(*it));
  }
  block.endEditBlock();
  recompare_at_once(false);
}

// Sends the selection widened to whole sentences, after a refusal check and one or two yes/no
// questions, as one request on a detached worker.
void ReviewTools::rewrite_selection() {
  QPlainTextEdit* after = window_->after_edit_;
  if (window_->pass_running_ || !after->textCursor().hasSelection()) return;
  const std::u16string text = after->toPlainText().toStdU16String();
  const QTextCursor chosen = after->textCursor();
  // Selection positions are UTF-16 indexes, the same units as the std::u16string taken from the
  // box.
  const BoxRange range = widen_to_sentences(text, static_cast<std::size_t>(chosen.selectionStart()),
                                            static_cast<std::size_t>(chosen.selectionEnd()));
  // A widening that gives no text sends nothing.
  if (range.length == 0) return;
  QTextCursor widened(after->document());
  widened.setPosition(static_cast<int>(range.start));
  widened.setPosition(static_cast<int>(range.start + range.length), QTextCursor::KeepAnchor);
  // The widened range becomes the visible selection before any question, so the count in the
  // question matches what is highlighted.
  after->setTextCursor(widened);  // the writer sees what is sent
  const std::u16string sent = text.substr(range.start, range.length);
  // GBK with CRLF line breaks, the same form box_text gives for whole boxes.
  const std::string selected = with_crlf_line_breaks(shell::to_gbk(QString::fromStdU16String(sent)));
  // The checks of a whole article: not empty, within one request's limit, GBK can carry it.
  if (const std::string refusal = article_refusal(selected); !refusal.empty()) {
    shell::info_box(refusal);
    return;
  }
  // The search runs on the UTF-16 text; the question is marked as UTF-8 for show_box, unlike the
  // confirmation below.
  if (const UnsendableCharacters found = find_unsendable_characters(sent); !found.empty()) {
    shell::BoxRequest question{unsendable_question(found), {}, shell::BoxButtons::YesNo, shell::BoxIcon::Question};
    question.text_is_utf8 = true;
    if (shell::show_box(question) != shell::BoxAnswer::Yes) return;
  }
  const shell::BoxAnswer answer = shell::show_box(shell::BoxRequest{
      selection_question(text::char_count(selected)), {}, shell::BoxButtons::YesNo, shell::BoxIcon::Question});
  // pass_running_ is checked again, because another pass may have started while the modal
  // questions were open.
  if (answer != shell::BoxAnswer::Yes || window_->pass_running_) return;
  window_->begin_pass();
  // The cursor follows later edits to the document, so the returned text lands on the same
  // sentences even after edits elsewhere.
  sent_ = widened;
  // The mode is read now; a later change in the combo box does not affect this request.
  const int mode = window_->mode_box_->currentIndex();
  RewriteInput input{selected, mode, window_->stop_};
  // The view, with its protected words, is built here on the UI thread; the worker gets its own
  // copies of the input and the view.
  std::thread([input = std::move(input), view = SelectionRewriteView(window_, mode, protected_words()),
               session = window_->session_]() mutable { rewrite_worker(*session, input, view); })
      .detach();
  window_->show_pass_caption(shell::from_gbk(status_working()), shell::from_gbk(status_waiting_caption()));
}

// A null cursor means no selection rewrite is waiting, so the text is dropped; resetting it
// afterwards makes a second call do nothing.
void ReviewTools::put_rewritten_selection(const QString& text) {
  if (sent_.isNull()) return;
  sent_.beginEditBlock();
  sent_.insertText(text);
  sent_.endEditBlock();
  sent_ = QTextCursor();
  // Unlike hand edits, a returned rewrite updates the history entry the boxes show.
  recompare_at_once(true);
}

// Reloads whenever the signed-in account differs from the cached one; an empty account gives an
// empty list without reading the file.
const std::vector<std::string>& ReviewTools::protected_words() {
  if (!words_loaded_ || words_account_ != window_->user_name_) {
    words_account_ = window_->user_name_;
    words_loaded_ = true;
    words_ = words_account_.empty() ? std::vector<std::string>{}
                                    : ProtectedWordsStore(protected_words_path()).load(words_account_);
  }
  return words_;
}

void ReviewTools::save_protected_words(const std::vector<std::string>& words) {
  if (window_->user_name_.empty()) return;
  const std::vector<std::string> tidy = tidy_protected_words(words);
  // When the store cannot write, the cache keeps the old list, so the list shown next still
  // matches the file.
  if (!ProtectedWordsStore(protected_words_path()).save(window_->user_name_, tidy)) {
    shell::info_box(text::gbk("保护词无法保存：数据文件夹不可写。"));
    return;
  }
  // The cache takes the tidied list, so the next read does not go back to the file.
  words_account_ = window_->user_name_;
  words_loaded_ = true;
  words_ = tidy;
}

void ReviewTools::open_protected_words() {
  if (window_->user_name_.empty()) return;
  QStringList shown;
  for (const std::string& word : protected_words()) shown.append(shell::from_gbk(word));
  // The dialog is parented to the window, and open() shows it window-modal without waiting; the
  // callback converts the edited list to GBK and saves it.
  auto* dialog = new ProtectedWordsDialog(window_, shown, [this](const QStringList& words) {
    std::vector<std::string> gbk;
    for (const QString& word : words) gbk.push_back(shell::to_gbk(word));
    save_protected_words(gbk);
  });
  dialog->open();
}

void ReviewTools::protect_selected_word(QPlainTextEdit* box) {
  const QString word = protectable(box);
  if (word.isEmpty() || window_->user_name_.empty()) return;
  // Works on a copy, so the cached list changes only if the save succeeds.
  std::vector<std::string> words = protected_words();
  words.push_back(shell::to_gbk(word));
  save_protected_words(words);
  window_->show_status(QStringLiteral("已保护：%1").arg(word));
}

}  // namespace workspace
