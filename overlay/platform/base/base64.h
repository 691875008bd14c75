#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gp {

// Strict RFC 4648 decoding: standard alphabet, length a multiple of 4, "=" only to fill the last
// group. Any other character (line breaks and spaces included) makes the text undecodable.
std::optional<std::string> decodeBase64(std::string_view text);

// RFC 4648 encoding without line breaks.
std::string encodeBase64(std::string_view bytes);

}  // namespace gp
