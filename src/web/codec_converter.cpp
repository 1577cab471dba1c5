/*
 * Converts between bytes in a numbered code page and UTF-16 through ICU, each thread owning its
 * converters. converter_for asks the calling thread's ThreadConverters for a code page, which
 * returns a cached converter or opens one. decode and encode reset that converter and convert all
 * input in one flushing call, doubling the output room whenever ICU reports the buffer full.
 */
#include "web/codec_converter.h"

#include <unicode/ucnv.h>

#include <string>
#include <unordered_map>

namespace web::codec {
namespace {

// Maps a code page number to an ICU converter name; a number not listed becomes "windows-" plus
// the number, e.g. 1252 gives "windows-1252".
std::string converter_name(int code_page) {
  switch (code_page) {
    case 936: return "windows-936";  // the table of code page 936, not GB18030
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 20127: return "US-ASCII";
    case 28591: return "ISO-8859-1";
    default: return "windows-" + std::to_string(code_page);
  }
}

class ThreadConverters {
 public:
  ThreadConverters() = default;
  ThreadConverters(const ThreadConverters&) = delete;
  ThreadConverters& operator=(const ThreadConverters&) = delete;
  ~ThreadConverters() {
    for (auto& [cp, conv] : open_) {
      if (conv != nullptr) ucnv_close(conv);
    }
  }

  // The thread's converter for the code page, or null when ICU has none.
  UConverter* get(int code_page) {
    if (code_page == last_code_page_ && last_ != nullptr) return last_;
    auto it = open_.find(code_page);
    // A failed open is stored as null too, so this thread does not try again to open a code page
    // ICU lacks.
    if (it == open_.end()) it = open_.emplace(code_page, open(code_page)).first;
    last_code_page_ = code_page;
    last_ = it->second;
    return last_;
  }

 private:
  static UConverter* open(int code_page) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(converter_name(code_page).c_str(), &err);
    if (U_FAILURE(err)) return nullptr;
    ucnv_setSubstChars(conv, "?", 1, &err);  // every unmappable character becomes "?"
    return conv;
  }

  std::unordered_map<int, UConverter*> open_;
  int last_code_page_ = 0;
  UConverter* last_ = nullptr;
};

UConverter* converter_for(int code_page) {
  // Destroyed at thread exit, which closes every converter the thread opened.
  thread_local ThreadConverters converters;
  return converters.get(code_page);
}

}  // namespace

bool decode(std::string_view bytes, int code_page, std::u16string& out) {
  UConverter* conv = converter_for(code_page);
  if (conv == nullptr) return false;
  if (bytes.empty()) return true;
  // Clears state that an earlier conversion left in this thread's shared converter.
  ucnv_resetToUnicode(conv);
  const size_t base = out.size();
  // One unit per byte is enough for every single- and double-byte code page and UTF-8;
  // the loop grows the room for the rare code page that needs more.
  size_t room = bytes.size() + 16;
  const char* src = bytes.data();
  const char* const src_end = bytes.data() + bytes.size();
  size_t used = base;
  while (true) {
    out.resize(used + room);
    UChar* dst = reinterpret_cast<UChar*>(out.data()) + used;
    UChar* const dst_start = dst;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_toUnicode(conv, &dst, dst + room, &src, src_end, nullptr, /*flush=*/true, &err);
    used += static_cast<size_t>(dst - dst_start);
    // ICU has already moved src and dst past what fit, so the loop resumes from there with twice
    // the room; e.g. 10 bytes start with 26 units, then 52.
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      room = room * 2;
      continue;
    }
    out.resize(used);
    if (U_FAILURE(err)) {
      // Any other error drops the partial text, leaving out as it was passed in.
      out.resize(base);
      return false;
    }
    return true;
  }
}

bool encode(std::u16string_view wide, int code_page, std::string& out) {
  UConverter* conv = converter_for(code_page);
  if (conv == nullptr) return false;
  if (wide.empty()) return true;
  ucnv_resetFromUnicode(conv);
  const size_t base = out.size();
  // Worst case in output bytes: e.g. 5 units into a converter whose longest character is 3 bytes
  // gives 5 * 3 + 16 = 31.
  size_t room = wide.size() * static_cast<size_t>(ucnv_getMaxCharSize(conv)) + 16;
  const UChar* src = reinterpret_cast<const UChar*>(wide.data());
  const UChar* const src_end = src + wide.size();
  size_t used = base;
  while (true) {
    out.resize(used + room);
    char* dst = out.data() + used;
    char* const dst_start = dst;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_fromUnicode(conv, &dst, dst + room, &src, src_end, nullptr, /*flush=*/true, &err);
    used += static_cast<size_t>(dst - dst_start);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      room = room * 2;
      continue;
    }
    out.resize(used);
    if (U_FAILURE(err)) {
      out.resize(base);
      return false;
    }
    return true;
  }
}

}  // namespace web::codec
