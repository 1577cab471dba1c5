// Feeds arbitrary cookie strings and reply lists to the merge. Any bytes must come through
// without a crash and leave the caller's string equal to the result. For text made of whole
// double-byte characters, as the program's texts are, more must hold: the merged string has
// no deleted or repeated items, keeps every item the reply set, and normalising it twice
// changes nothing more than normalising it once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "shell/text.h"
#include "web/cookie_merge.h"

namespace {

using fuzz::require;

bool ends_with(std::string_view item, std::string_view tail) {
  return item.size() >= tail.size() && item.substr(item.size() - tail.size()) == tail;
}

// Drops every lead byte that is not followed by a valid second byte (40..FE except 7F).
std::string whole_characters(std::string_view bytes) {
  std::string kept;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      kept += bytes[i];
      continue;
    }
    if (i + 1 < bytes.size()) {
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      if (second >= 0x40 && second <= 0xFE && second != 0x7F) {
        kept.append(bytes.substr(i, 2));
        ++i;
      }
    }
  }
  return kept;
}

void check_any_bytes(std::string old_cookies, std::string reply) {
  const std::string merged = web::merge_cookie_strings(old_cookies, reply);
  require(old_cookies == merged);
}

void check_whole_characters(std::string old_cookies, std::string reply) {
  const std::string merged = web::merge_cookie_strings(old_cookies, reply);
  require(old_cookies == merged);
  require(reply.find(' ') == std::string::npos);
  require(text::find(merged, "\xA1\xA1") == -1);

  const auto items = text::split(merged, "; ");
  for (size_t i = 0; i < items.size(); ++i) {
    require(!ends_with(items[i], "=deleted"));
    require(web::find_item(items, items[i]) == static_cast<long>(i) + 1);  // no repeats
  }
  for (const auto& item : text::split(reply, ";")) {
    if (item.empty() || ends_with(item, "=deleted")) continue;
    require(web::find_item(items, item) != -1);
  }

  // A merge with an empty reply only normalises; a second one finds nothing left to do.
  std::string once = merged;
  std::string empty;
  web::merge_cookie_strings(once, empty);
  std::string twice = once;
  web::merge_cookie_strings(twice, empty);
  require(twice == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first zero byte separates the old cookie string from the reply list; each text ends
  // at its own first zero byte, as the program's texts do.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string old_cookies = text::bytes_to_text(input.substr(0, cut));
  const std::string reply = cut == std::string_view::npos ? std::string() : text::bytes_to_text(input.substr(cut + 1));

  check_any_bytes(old_cookies, reply);
  check_whole_characters(whole_characters(old_cookies), whole_characters(reply));
  return 0;
}
