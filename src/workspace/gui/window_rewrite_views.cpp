/*
 * Carries a pass's results from its worker to the window. WindowResultPath does the text work on
 * the calling thread, such as restoring protected words, making CRLF copies and building count
 * captions, and posts only the widget work through path_. show_texts fills both boxes and marks.
 * keep_in_history adds an entry and tells ReviewTools which entry the boxes show. finish ends the
 * pass with the last texts shown, or with the window's defaults when nothing was shown.
 * WindowRewriteView keeps a single request in history at once; WindowPartsView reports progress on
 * a long article's parts and keeps its joined result only at finish.
 */
#include "workspace/gui/window_rewrite_views.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>

#include "shell/code_pages.h"
#include "shell/gui/browser.h"
#include "shell/gui/message_box.h"
#include "shell/gui/qt_text.h"
#include "workspace/article_rules.h"
#include "workspace/gui/history_service.h"
#include "workspace/gui/result_tools.h"
#include "workspace/gui/review_tools.h"
#include "workspace/protected_words.h"
#include "workspace/gui/workspace_window.h"

namespace workspace {

namespace {

// A finished request as the history keeps it.
HistoryEntry history_entry(const std::string& account, int mode, const std::string& before, const std::string& after,
                           int rate_percent) {
  HistoryEntry entry;
  // The time also serves as the handle ReviewTools later uses to update this entry.
  entry.time_ms = QDateTime::currentMSecsSinceEpoch();
  entry.account = account;
  entry.mode = mode;
  entry.before = before;
  entry.after = after;
  entry.before_count = text::char_count(before);
  entry.after_count = text::char_count(after);
  entry.rate_percent = rate_percent;
  return entry;
}

}  // namespace

// The same GBK-with-CRLF form the passes use, so counts and comparisons of box text match theirs.
std::string box_text(const QPlainTextEdit* box) { return with_crlf_line_breaks(shell::to_gbk(box->toPlainText())); }

// The account and protected words are read once, when the view is built, and stay the same for the
// whole pass.
WindowResultPath::WindowResultPath(WorkspaceWindow* window)
    : window_(window), path_(window), account_(window->user_name_),
      protected_words_(window->review_->protected_words()) {}

// after is changed in place to the text with protected words restored; the changes returned
// describe that restored text.
RewriteChanges WindowResultPath::show_texts(const std::string& before, std::string& after) {
  ProtectedRestore restored = restore_protected_words(before, after, compare_rewrite(before, after), protected_words_);
  restored_places_ = restored.restored_places;
  after = std::move(restored.after);
  RewriteChanges changes = std::move(restored.changes);
  shown_ = true;
  // CRLF copies are kept so that finish can show counts and save the draft for exactly what was
  // shown.
  shown_before_ = with_crlf_line_breaks(before);
  shown_after_ = with_crlf_line_breaks(after);
  // Conversions and captions are made before posting; the posted lambda only sets widgets.
  path_.post([window = window_, before_text = shell::from_gbk_for_box(before),
              after_text = shell::from_gbk_for_box(after), changes,
              before_count = result_count_caption(shown_before_), after_count = result_count_caption(shown_after_)] {
    window->before_edit_->setPlainText(before_text);
    window->after_edit_->setPlainText(after_text);
    window->tools_->show_changes(changes);
    window->show_results_old(false);
    // The counts follow what the boxes show, also between the parts of a long article.
    window->show_result_counts(before_count, after_count);
  });
  return changes;
}

void WindowResultPath::keep_in_history(const std::string& before, const std::string& after, int mode,
                                       int rate_percent) {
  // With no one signed in, nothing is kept and the boxes' entry is left as it was.
  if (account_.empty()) return;
  HistoryEntry entry = history_entry(account_, mode, before, after, rate_percent);
  // The boxes now show this entry: rewriting sentences of it again updates it.
  path_.post([window = window_, time_ms = entry.time_ms] { window->review_->set_history_entry(time_ms); });
  HistoryService::instance().add(std::move(entry));
}

void WindowResultPath::show_failure(const std::string& message, const std::string& page) {
  shell::info_box(message);
  // The page opens in the browser only when one was given.
  if (!page.empty()) shell::open_in_browser(page);
}

void WindowResultPath::show_status(const std::string& status) {
  path_.post([window = window_, status = shell::from_gbk(status)] { window->show_pass_caption(status); });
}

void WindowResultPath::mark_results_old() {
  path_.post([window = window_] { window->show_results_old(true); });
}

void WindowResultPath::finish(const std::string& given_status) {
  // A success that put protected words back says so instead.
  const std::string status = restored_places_ > 0 && given_status == status_succeeded()
                                 ? protected_restored_status(restored_places_)
                                 : given_status;
  // Nothing was shown: the counts and the draft get their defaults from the window.
  if (!shown_) {
    path_.post([window = window_, status = shell::from_gbk(status)] {
      window->show_results_old(false);
      window->show_result_counts();
      window->end_pass();
      window->show_status(status);
      window->save_result_draft();
    });
    return;
  }
  // Something was shown: the last shown texts give the counts and the saved draft.
  path_.post([window = window_, status = shell::from_gbk(status), before = shown_before_, after = shown_after_,
              before_count = result_count_caption(shown_before_), after_count = result_count_caption(shown_after_)] {
    window->show_results_old(false);
    window->show_result_counts(before_count, after_count);
    window->end_pass();
    window->show_status(status);
    window->save_result_draft(before, after);
  });
}

WindowRewriteView::WindowRewriteView(WorkspaceWindow* window)
    : WindowResultPath(window), selected_mode_(window->selected_mode_) {}

// Read each time the pass asks, so it follows the window's current choice.
int WindowRewriteView::selected_mode() { return selected_mode_->load(); }

void WindowRewriteView::mark_results_old() { WindowResultPath::mark_results_old(); }

void WindowRewriteView::show_result(const std::string& before, const std::string& after, int mode) {
  // Copied, because show_texts changes the text to the restored version; history keeps that
  // version.
  std::string shown_after = after;
  const int rate_percent = show_texts(before, shown_after).rate_percent;
  keep_in_history(before, shown_after, mode, rate_percent);
}

void WindowRewriteView::show_failure(const std::string& message, const std::string& page) {
  WindowResultPath::show_failure(message, page);
}

void WindowRewriteView::finish(const std::string& status) { WindowResultPath::finish(status); }

WindowPartsView::WindowPartsView(WorkspaceWindow* window, int mode) : WindowResultPath(window), mode_(mode) {}

void WindowPartsView::show_progress(int part, int total) { show_status(part_progress_caption(part, total)); }

// after_ becomes the restored text through show_texts, and finish later keeps it.
void WindowPartsView::show_joined(const std::string& before, const std::string& after) {
  before_ = before;
  after_ = after;
  rate_percent_ = show_texts(before, after_).rate_percent;
}

void WindowPartsView::show_failure(const std::string& message, const std::string& page) {
  WindowResultPath::show_failure(message, page);
}

void WindowPartsView::finish(const std::string& status) {
  // History is kept only when joined text arrived, using the restored text and the rate from
  // show_joined.
  if (!after_.empty()) keep_in_history(before_, after_, mode_, rate_percent_);
  WindowResultPath::finish(status);
}

}  // namespace workspace
