// The workspace window as a rewrite on a worker thread sees it: a single pass
// (RewriteView) or a run over an article's parts (PartsView). Results come back along the
// window's return path, one delivery per request, and reach the window only while it
// exists, so a rewrite can outlive its window without harm. The comparison of the texts,
// the counts, the draft's texts and the history entry are made on the worker from its own
// strings, never read back from the boxes; the worker never waits for the UI thread
// except to show a failure.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "shell/gui/return_path.h"
#include "workspace/rewrite.h"
#include "workspace/rewrite_changes.h"
#include "workspace/rewrite_parts.h"

class QPlainTextEdit;

namespace workspace {

class WorkspaceWindow;

// The article and result boxes hold line feeds; the texts the client counts and sends hold
// CR LF line breaks.
std::string box_text(const QPlainTextEdit* box);

class WindowResultPath {
 public:
  explicit WindowResultPath(WorkspaceWindow* window);

  // Compares the texts here, on the worker, puts back the changed places of protected words
  // in `after`, and shows both boxes with the changes and counts.
  RewriteChanges show_texts(const std::string& before, std::string& after);
  void keep_in_history(const std::string& before, const std::string& after, int mode, int rate_percent);
  void show_failure(const std::string& message, const std::string& page);
  void show_status(const std::string& status);
  // The boxes keep what they show, marked as old until the first new result.
  void mark_results_old();
  // Counts and draft come from the last texts shown; without one the boxes are read.
  void finish(const std::string& status);

 protected:
  WorkspaceWindow* window_;  // touched only inside calls that the path runs on the UI thread
  shell::ReturnPath path_;
  std::string account_;

 private:
  bool shown_ = false;  // the pass has shown a result
  std::string shown_before_, shown_after_;  // as the boxes hold them: GBK, CR LF
  std::vector<std::string> protected_words_;  // the account's, read when the pass starts
  int restored_places_ = 0;                   // of the result shown last
};

class WindowRewriteView : public RewriteView, private WindowResultPath {
 public:
  explicit WindowRewriteView(WorkspaceWindow* window);

  int selected_mode() override;
  void mark_results_old() override;
  void show_result(const std::string& before, const std::string& after, int mode) override;
  void show_failure(const std::string& message, const std::string& page) override;
  void finish(const std::string& status) override;

 private:
  std::shared_ptr<const std::atomic<int>> selected_mode_;  // kept by the mode box's signal
};

class WindowPartsView : public PartsView, private WindowResultPath {
 public:
  WindowPartsView(WorkspaceWindow* window, int mode);

  void show_progress(int part, int total) override;
  void show_joined(const std::string& before, const std::string& after) override;
  void show_failure(const std::string& message, const std::string& page) override;
  void finish(const std::string& status) override;

 private:
  int mode_;
  std::string before_, after_;  // the history keeps the run once, whole, at its end
  int rate_percent_ = 0;
};

}  // namespace workspace
