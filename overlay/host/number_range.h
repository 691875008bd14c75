#pragma once
#include <string>
#include <string_view>

namespace gp {

// The JSON text with every number the fast parser cannot hold written in a form it can, outside
// strings: an integer beyond 64 bits as the nearest double, a number beyond the double range as
// the largest finite double of its sign, one too small for a double as zero of its sign. Other
// numbers and malformed tokens are left as they are.
std::string withNumbersInRange(std::string_view json);

}  // namespace gp
