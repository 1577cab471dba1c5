// A protected-words file made of arbitrary bytes, opened and used as the window does: an
// account's words loaded, a new list saved and loaded back. Nothing may crash or throw; a
// file the store cannot use is moved aside and the save goes to a fresh one, so a save that
// succeeds always loads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "store_file_support.h"
#include "workspace/protected_words_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::StoreFolder folder("fuzz-protected-words");
  const std::string file =
      folder.file_with(std::string_view(reinterpret_cast<const char*>(data), size), "protected_words.sqlite");
  {
    workspace::ProtectedWordsStore store(file);
    store.load("alice");
    store.load("bob");
    const std::vector<std::string> words{"Acme", "\xCC\xEC\xC6\xF8"};
    if (store.save("alice", words)) fuzz::require(store.load("alice") == words);
  }
  folder.empty();
  return 0;
}
