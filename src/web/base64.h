// Base64 with the standard alphabet and "=" fill, no line breaks: proxy credentials, and the
// keys and signatures of update files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace web {

std::string base64_encode(std::string_view bytes);

// Strict: a length that is a multiple of four, only the alphabet, and "=" only as the last
// one or two characters. nullopt for anything else.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace web
