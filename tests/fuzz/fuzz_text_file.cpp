// A text file of any bytes, as the batch reads it: the read never fails in any other way
// than refusing with a reason; a text read is written back to the very same bytes when its
// line breaks are all of the style found (and, for GB18030, every sequence maps to a
// character); and a written text with a byte-order mark reads back as written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "workspace/batch/text_file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace workspace::batch;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const DecodedTextFile file = decode_text_file(bytes);
  fuzz::require(file.readable == file.failure.empty());
  if (!file.readable) return 0;

  const bool uniform_breaks = with_line_breaks(file.text, file.format.line_breaks) == file.text;
  const bool every_sequence_mapped =
      file.format.encoding != TextEncoding::Gb18030 || file.text.find(u'\uFFFD') == std::u16string::npos;
  const std::string written = encode_text_file(file.text, file.format);
  if (uniform_breaks && every_sequence_mapped) fuzz::require(written == bytes);

  // A written text with a mark reads back in the encoding its mark names, whatever the detector says.
  const bool marked = file.format.encoding != TextEncoding::Utf8 && file.format.encoding != TextEncoding::Gb18030;
  if (marked) {
    const DecodedTextFile again = decode_text_file(written);
    fuzz::require(again.readable);
    fuzz::require(again.format.encoding == file.format.encoding);
    fuzz::require(again.text == with_line_breaks(file.text, file.format.line_breaks));
  }
  return 0;
}
