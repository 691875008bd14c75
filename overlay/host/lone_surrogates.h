#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gp {

// JSON text may escape half of a UTF-16 surrogate pair on its own (`\ud800`): legal JSON, but no
// character, so a strict parser refuses the whole line. This gives the text with every such
// escape written as `\ufffd` (the same length), as ill-formed UTF-8 is repaired, or none when the
// text has none. Escaped pairs and every other byte stay as they are.
std::optional<std::string> withLoneSurrogatesReplaced(std::string_view json);

}  // namespace gp
