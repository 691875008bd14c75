/*
 * Walks the value with its own stack of nodes and depths, stopping at the first container past the
 * limit.
 */
#include "core/json_depth.h"

#include <utility>
#include <vector>

namespace gp {

bool nestsDeeperThan(const nlohmann::json& value, std::size_t limit) {
  std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    // Scalars add no level: [[1]] has depth 2 and passes a limit of 2.
    if (!node->is_structured()) continue;
    if (depth > limit) return true;
    for (const auto& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return false;
}

}  // namespace gp
