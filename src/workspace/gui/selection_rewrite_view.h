// The selected sentences of the after box rewritten again, as the pass on its worker sees
// the window: one request in the mode chosen at the start; the protected words of the
// sentences are put back; the result replaces the sentences sent, and the window compares
// the whole texts again and updates the article's history entry.
#pragma once

#include <string>
#include <vector>

#include "workspace/gui/window_rewrite_views.h"
#include "workspace/rewrite.h"

namespace workspace {

class SelectionRewriteView : public RewriteView, private WindowResultPath {
 public:
  SelectionRewriteView(WorkspaceWindow* window, int mode, std::vector<std::string> protected_words);

  int selected_mode() override { return mode_; }
  // The boxes stay as they are: only the sentences sent change.
  void mark_results_old() override {}
  void show_result(const std::string& before, const std::string& after, int mode) override;
  void show_failure(const std::string& message, const std::string& page) override;
  void finish(const std::string& status) override;

 private:
  int mode_;
  std::vector<std::string> protected_words_;
  int restored_places_ = 0;
};

}  // namespace workspace
