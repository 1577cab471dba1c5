/*
 * Converts GB18030 to and from UTF-16 without the platform's GB18030 table: runs of one- and
 * two-byte sequences go through the GBK codec in one call per run, and each four-byte sequence is
 * worked out by arithmetic between runs. Both directions keep run_start, the first unit not yet
 * converted, and flush the pending run before handling a four-byte sequence or surrogate pair.
 */
#include "workspace/batch/gb18030_without_table.h"

#include "shell/code_pages.h"
#include "shell/codec_converter.h"

namespace workspace::batch {
namespace {

constexpr unsigned kFirstSupplementaryLead = 0x90;
constexpr unsigned kLastSupplementaryLead = 0xE3;

unsigned byte_at(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

bool decode_gbk_run(std::string_view run, std::u16string& out) {
  return run.empty() || text::codec::decode(run, text::kCodePageGbk, out);
}

}  // namespace

std::optional<std::u16string> gb18030_to_utf16_without_table(std::string_view bytes) {
  std::u16string text;
  std::size_t run_start = 0, i = 0;
  while (i < bytes.size()) {
    const unsigned lead = byte_at(bytes, i);
    // A lead of 0x81 or more followed by a digit byte starts a four-byte sequence; any other lead
    // of 0x81 or more stays in the run as two bytes.
    const bool four = lead >= 0x81 && i + 3 < bytes.size() && byte_at(bytes, i + 1) >= 0x30 &&
                      byte_at(bytes, i + 1) <= 0x39;
    if (!four) {
      i += lead >= 0x81 ? 2 : 1;
      continue;
    }
    if (!decode_gbk_run(bytes.substr(run_start, i - run_start), text)) return std::nullopt;
    if (lead < kFirstSupplementaryLead || lead > kLastSupplementaryLead) return std::nullopt;
    // The bytes are digits of a mixed radix 10, 126, 10 number: 90 30 81 30 gives 0, so U+10000,
    // and 90 30 81 31 gives U+10001.
    const unsigned linear = (((lead - kFirstSupplementaryLead) * 10 + (byte_at(bytes, i + 1) - 0x30)) * 126 +
                             (byte_at(bytes, i + 2) - 0x81)) * 10 + (byte_at(bytes, i + 3) - 0x30);
    const unsigned code_point = 0x10000 + linear;
    if (code_point > 0x10FFFF) return std::nullopt;
    // U+10001 becomes the pair D800 DC01.
    text.push_back(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
    i += 4;
    run_start = i;
  }
  if (!decode_gbk_run(bytes.substr(run_start), text)) return std::nullopt;
  return text;
}

std::string utf16_to_gb18030_without_table(std::u16string_view text) {
  std::string out;
  std::size_t run_start = 0, i = 0;
  auto flush = [&](std::size_t end) {
    if (end > run_start) text::codec::encode(text.substr(run_start, end - run_start), text::kCodePageGbk, out);
  };
  while (i < text.size()) {
    const char16_t unit = text[i];
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    if (!pair) {
      ++i;
      continue;
    }
    flush(i);
    // The reverse: D800 DC01 gives 1, peeled from the lowest digit into 90 30 81 31.
    unsigned linear = ((static_cast<unsigned>(unit) - 0xD800) << 10) + (static_cast<unsigned>(text[i + 1]) - 0xDC00);
    const char b4 = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    const char b3 = static_cast<char>(0x81 + linear % 126);
    linear /= 126;
    const char b2 = static_cast<char>(0x30 + linear % 10);
    const char b1 = static_cast<char>(kFirstSupplementaryLead + linear / 10);
    out += {b1, b2, b3, b4};
    i += 2;
    run_start = i;
  }
  flush(text.size());
  return out;
}

}  // namespace workspace::batch
