// A second client process for the drafts tests: saves "<account>-<i>" as the account's
// article `count` times in a loop through the window's saver, each save waited for before
// the next, and says how it went: "SAVED <last article written>", "LOST <saves not written
// within a minute>" and "FAILED <failure reports>".
//   draft_save_loop <drafts file> <account> <count>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "workspace/draft_saver.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string account = argv[2];
  const int count = std::atoi(argv[3]);
  std::atomic<int> failures{0};
  std::mutex lock;
  std::string last_saved;
  int lost = 0;
  {
    workspace::DraftSaver saver(argv[1], [&](const workspace::DraftEvent& event) {
      if (event.kind == workspace::DraftEvent::Kind::Failed) ++failures;
      if (event.kind == workspace::DraftEvent::Kind::Saved && event.article) {
        std::lock_guard<std::mutex> hold(lock);
        last_saved = *event.article;
      }
    });
    for (int i = 0; i < count; ++i) {
      saver.save_article(account, account + "-" + std::to_string(i));
      if (!saver.wait_until_saved(60000)) ++lost;
    }
  }
  std::printf("SAVED %s\nLOST %d\nFAILED %d\n", last_saved.c_str(), lost, failures.load());
  std::fflush(stdout);
  return 0;
}
