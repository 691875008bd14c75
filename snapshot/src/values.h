// The three readers that turn loosely typed service values into plain
// strings and numbers with fixed fallbacks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tunewhisk/service.h"

namespace tunewhisk {

// Longest text kept, in UTF-16 code units.
inline constexpr std::size_t maxTextUnits = 8192;

// The text's first 8192 UTF-16 units as valid UTF-8; "" for anything but
// text. A cut inside a surrogate pair drops the whole character. Invalid
// UTF-8 is repaired first, so the result always serialises.
std::string text(const Value& value);

// The property named key of a service object; none when it has none.
const Value& property(const Value& object, std::string_view key);

// A number's value, or the decimal numeral at the start of a text (after
// leading white space); 0 for everything else and for NaN or infinity.
double number(const Value& value);

}  // namespace tunewhisk
