/*
 * Asks uchardet for the encoding of a whole byte string and returns its name in upper case, or an
 * empty string when the detector cannot be made, rejects the data or names nothing.
 */
#include "workspace/batch/encoding_detector.h"

#include <uchardet.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace workspace::batch {

std::string detected_charset(std::string_view bytes) {
  const std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
  if (!detector) return {};
  if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
  uchardet_data_end(detector.get());
  const char* name = uchardet_get_charset(detector.get());
  std::string charset = name != nullptr ? name : "";
  std::transform(charset.begin(), charset.end(), charset.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return charset;
}

}  // namespace workspace::batch
