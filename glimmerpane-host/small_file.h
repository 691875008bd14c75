#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace gp::host {

// The contents of a regular file of at most `maxBytes`; none when it is missing, not a regular
// file (a FIFO would block the reader), larger, or unreadable.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes);

}  // namespace gp::host
