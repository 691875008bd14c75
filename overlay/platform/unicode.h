#pragma once
#include <string>
#include <string_view>

namespace gp {

// Valid UTF-8 (NUL included) comes back unchanged; each maximal ill-formed subsequence becomes
// one U+FFFD.
std::string makeValidUtf8(std::string_view bytes);

// Equality of Unicode text: both sides compared in canonical composed form (NFC).
bool equalNFC(std::string_view a, std::string_view b);

}  // namespace gp
