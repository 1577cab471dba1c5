#include "shell/codec_converter.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <string>
#include <unordered_map>

// ICU converters are not safe to share between threads, and opening one costs far more than
// a short conversion, so each thread keeps its own, opened on first use.
namespace text::codec {
namespace {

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

// ICU's own substitution skips the default-ignorable characters (U+200B, U+2061, U+FEFF,
// U+00AD, ...) without a trace; the platform's conversion writes "?" for them as for every
// other character the code page cannot hold, and one "?" for each UTF-16 unit of a character
// outside the Basic Multilingual Plane. This callback does the same.
void substitute_every_unmappable(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                                 UChar32 code_point, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  *err = U_ZERO_ERROR;
  ucnv_cbFromUWriteSub(args, 0, err);
  if (code_point > 0xFFFF && U_SUCCESS(*err)) ucnv_cbFromUWriteSub(args, 0, err);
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
    ucnv_setFromUCallBack(conv, substitute_every_unmappable, nullptr, nullptr, nullptr, &err);
    return conv;
  }

  std::unordered_map<int, UConverter*> open_;
  int last_code_page_ = 0;
  UConverter* last_ = nullptr;
};

UConverter* converter_for(int code_page) {
  thread_local ThreadConverters converters;
  return converters.get(code_page);
}

}  // namespace

namespace {

// Runs one ICU conversion step into `out` after its current contents, growing the room until
// the whole input fits. On failure `out` is put back as it was.
template <typename Out, typename In, typename Step>
bool convert_appending(Out& out, const In* src, const In* src_end, size_t room, Step step) {
  using Unit = typename Out::value_type;
  const size_t base = out.size();
  size_t used = base;
  while (true) {
    out.resize(used + room);
    Unit* dst = out.data() + used;
    Unit* const dst_start = dst;
    UErrorCode err = U_ZERO_ERROR;
    step(&dst, dst + room, &src, src_end, &err);
    used += static_cast<size_t>(dst - dst_start);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      room *= 2;
      continue;
    }
    out.resize(U_FAILURE(err) ? base : used);
    return U_SUCCESS(err);
  }
}

}  // namespace

bool decode(std::string_view bytes, int code_page, std::u16string& out) {
  UConverter* conv = converter_for(code_page);
  if (conv == nullptr) return false;
  if (bytes.empty()) return true;
  ucnv_resetToUnicode(conv);
  // One unit per byte is enough for every single- and double-byte code page and UTF-8;
  // the loop grows the room for the rare code page that needs more.
  return convert_appending(out, bytes.data(), bytes.data() + bytes.size(), bytes.size() + 16,
                           [conv](char16_t** dst, char16_t* dst_end, const char** src, const char* src_end,
                                  UErrorCode* err) {
                             UChar* target = reinterpret_cast<UChar*>(*dst);
                             ucnv_toUnicode(conv, &target, reinterpret_cast<UChar*>(dst_end), src, src_end,
                                            nullptr, /*flush=*/true, err);
                             *dst = reinterpret_cast<char16_t*>(target);
                           });
}

bool encode(std::u16string_view wide, int code_page, std::string& out) {
  UConverter* conv = converter_for(code_page);
  if (conv == nullptr) return false;
  if (wide.empty()) return true;
  ucnv_resetFromUnicode(conv);
  const UChar* src = reinterpret_cast<const UChar*>(wide.data());
  return convert_appending(out, src, src + wide.size(),
                           wide.size() * static_cast<size_t>(ucnv_getMaxCharSize(conv)) + 16,
                           [conv](char** dst, char* dst_end, const UChar** source, const UChar* source_end,
                                  UErrorCode* err) {
                             ucnv_fromUnicode(conv, dst, dst_end, source, source_end, nullptr,
                                              /*flush=*/true, err);
                           });
}

}  // namespace text::codec
