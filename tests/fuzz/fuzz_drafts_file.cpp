// A drafts file made of arbitrary bytes, opened and used as the window does: the draft of
// an account loaded, a new article saved and loaded back. Nothing may crash or throw; a
// file the store cannot use is moved aside and the save goes to a fresh one, so a save
// that succeeds always loads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "store_file_support.h"
#include "workspace/draft_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::StoreFolder folder("fuzz-drafts");
  const std::string file =
      folder.file_with(std::string_view(reinterpret_cast<const char*>(data), size), "drafts.sqlite");
  {
    workspace::DraftStore store(file, 0);
    store.load("alice");
    store.load("bob");
    int error = 0;
    const workspace::DraftChange change{"alice", 1LL << 50, std::string("the newest article"),
                                        std::make_pair(std::string("before"), std::string("after"))};
    if (store.write(change, error) == workspace::DraftWrite::Written) {
      const auto draft = store.load("alice");
      fuzz::require(draft.has_value() && draft->article == "the newest article" && draft->after == "after");
    }
  }
  folder.empty();
  return 0;
}
