#pragma once
#include <iosfwd>
#include <string>

namespace gp {

// What glimmerpane makes of one state line, told on `out` through the code glimmerpane runs: the
// line applied or dropped and why, what its artwork gives, and whether the overlay shows. The
// line comes without its terminator; `cut` says the reader stopped after the limit. Returns
// whether the line would be applied.
bool explainStateLine(const std::string& line, bool cut, std::ostream& out);

}  // namespace gp
