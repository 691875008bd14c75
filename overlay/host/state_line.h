#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace gp {

// The longest accepted input line, in UTF-8 bytes after the terminator is removed.
inline constexpr std::size_t kMaxLineBytes = 300000;

// Spare capacity a line buffer keeps after its bytes so the JSON parser can read it in place.
std::size_t stateLinePadding();

// Why a line gave no state object; render_overlay --explain tells the user.
enum class LineRefusal { None, TooLong, NotJson, NotAnObject, NestedTooDeep };

// Turns one input line (terminator removed) into a state object: invalid UTF-8 becomes U+FFFD,
// then the line must be at most kMaxLineBytes long and hold exactly one JSON object, with
// nothing but white space around it. Anything else gives none, and the reason in `why`.
std::optional<nlohmann::json> parseStateLine(const std::string& line, LineRefusal* why = nullptr);

}  // namespace gp
