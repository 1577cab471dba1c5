// The maintained detector's guess at a text's encoding (uchardet), kept behind one call so
// the rest of the batch never sees the library.
#pragma once

#include <string>
#include <string_view>

namespace workspace::batch {

// The detector's name for the encoding of `bytes` ("UTF-8", "GB18030", "ASCII", ...), upper
// case; empty when it has no guess.
std::string detected_charset(std::string_view bytes);

}  // namespace workspace::batch
