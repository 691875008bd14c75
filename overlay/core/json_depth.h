#pragma once
#include <cstddef>

#include <nlohmann/json.hpp>

namespace gp {

// The deepest nesting of arrays and objects any JSON value of the program may have; the
// outermost object counts as 1. The protocol itself needs 3; the limit keeps every recursive
// walk over a value (reading, copying, writing) far from the end of a thread's stack.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Whether `value` nests arrays and objects more than `limit` deep. Walks without recursion, so it
// is safe on a value of any depth.
bool nestsDeeperThan(const nlohmann::json& value, std::size_t limit);

}  // namespace gp
