/*
 * Serves the selection rewrite's worker: the returned text has the protected words of the sent
 * sentences put back and is posted to ReviewTools, which puts it in place of those sentences.
 * Failure reporting and the end of the pass come from WindowResultPath.
 */
#include "workspace/gui/selection_rewrite_view.h"

#include <utility>

#include "shell/gui/qt_text.h"
#include "workspace/gui/review_tools.h"
#include "workspace/gui/workspace_window.h"
#include "workspace/protected_words.h"

namespace workspace {

SelectionRewriteView::SelectionRewriteView(WorkspaceWindow* window, int mode, std::vector<std::string> protected_words)
    : WindowResultPath(window), mode_(mode), protected_words_(std::move(protected_words)) {}

void SelectionRewriteView::show_result(const std::string& before, const std::string& after, int) {
  // Compares against the sent sentences only; the count is kept for finish.
  const ProtectedRestore restored =
      restore_protected_words(before, after, compare_rewrite(before, after), protected_words_);
  restored_places_ = restored.restored_places;
  path_.post([window = window_, text = shell::from_gbk_for_box(restored.after)] {
    window->review_->put_rewritten_selection(text);
  });
}

void SelectionRewriteView::show_failure(const std::string& message, const std::string& page) {
  WindowResultPath::show_failure(message, page);
}

void SelectionRewriteView::finish(const std::string& status) {
  // When words were put back, the success status is replaced by a status that gives their count.
  WindowResultPath::finish(restored_places_ > 0 && status == status_succeeded() ? protected_restored_status(restored_places_)
                                                                                : status);
}

}  // namespace workspace
