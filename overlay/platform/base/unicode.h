#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gp {

// UTF-8 text as the overlay reads it, from the host's lines to the drawn glyphs. One rule for NUL
// everywhere: it is valid UTF-8, the character U+0000, kept by repair and read like any other.

// Valid UTF-8 (NUL included) comes back unchanged; each maximal ill-formed subsequence becomes
// one U+FFFD.
std::string makeValidUtf8(std::string_view bytes);

// The character at the start of `text` (which is not empty): its code point and its length in
// bytes. A sequence that is not valid UTF-8 (cut off, overlong, a surrogate, beyond U+10FFFF)
// reads as its first byte alone, without a code point.
struct Utf8Character {
  std::optional<char32_t> codePoint;
  std::size_t length = 1;
};
Utf8Character firstCharacter(std::string_view text);

// The value of a decimal digit of any script (general category Nd), or none for any other
// character.
std::optional<int> decimalDigitValue(char32_t c);

// Equality of Unicode text: both sides compared in canonical composed form (NFC).
bool equalNFC(std::string_view a, std::string_view b);

}  // namespace gp
