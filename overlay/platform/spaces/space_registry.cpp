/*
 * Tracks which windows belong to which space and turns that into one bottom-to-top list for the
 * keeper. Each successful change to an existing space ends in updateKeeper, which rebuilds the
 * whole list; an unknown id returns false before anything changes.
 */
#include "platform/spaces/space_registry.h"

#include <algorithm>
#include <limits>

namespace gp::spaces {

std::int32_t SpaceRegistry::create() {
  // 0 can mean failure because ids start at 1. Stopping here keeps nextId_ from overflowing; ids
  // of destroyed spaces are not reused.
  if (nextId_ == std::numeric_limits<std::int32_t>::max()) return 0;
  std::int32_t id = nextId_++;
  spaces_[id] = Space{};
  return id;
}

bool SpaceRegistry::setLevel(std::int32_t space, std::int32_t level) {
  auto it = spaces_.find(space);
  if (it == spaces_.end()) return false;
  it->second.level = level;
  updateKeeper();
  return true;
}

bool SpaceRegistry::addWindows(std::int32_t space, const std::vector<std::uint64_t>& windows) {
  auto target = spaces_.find(space);
  if (target == spaces_.end()) return false;
  for (auto& [id, other] : spaces_) {
    // The target is purged too, so adding 2 to a space holding 1, 2, 3 gives 1, 3, 2 and not a
    // second 2.
    std::erase_if(other.windows, [&](std::uint64_t w) { return std::ranges::count(windows, w) != 0; });
  }
  target->second.windows.insert(target->second.windows.end(), windows.begin(), windows.end());
  updateKeeper();
  return true;
}

bool SpaceRegistry::setShown(std::int32_t space, bool shown) {
  auto it = spaces_.find(space);
  if (it == spaces_.end()) return false;
  it->second.shown = shown;
  updateKeeper();
  return true;
}

bool SpaceRegistry::destroy(std::int32_t space) {
  if (spaces_.erase(space) == 0) return false;
  updateKeeper();
  return true;
}

void SpaceRegistry::updateKeeper() {
  // Lower levels first: the keeper raises in this order, so the highest level ends on top.
  std::vector<const Space*> shown;
  for (const auto& [id, space] : spaces_) {
    if (space.shown) shown.push_back(&space);
  }
  // Stable, so among equal levels the space with the higher id ends on top.
  std::ranges::stable_sort(shown, {}, &Space::level);
  std::vector<std::uint64_t> windows;
  for (const Space* space : shown) windows.insert(windows.end(), space->windows.begin(), space->windows.end());
  // An empty list is handed over as well, which tells the keeper that nothing is kept any more.
  keepOnTop_(std::move(windows));
}

}  // namespace gp::spaces
