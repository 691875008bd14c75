#include "player_selection.h"

#include <algorithm>
#include <utility>

namespace tunewhisk::mpris {

PlayerSelection::PlayerSelection(std::vector<std::string> names, std::size_t limit)
    : names_(std::move(names)), limit_(limit) {}

std::vector<std::size_t> PlayerSelection::namesToAsk() {
  // Each name out may still bring one more player; asking more than can
  // still be chosen could only reach players past the limit.
  std::vector<std::size_t> ask;
  while (firstNameByOwner_.size() + asking_ < limit_ && nextName_ < names_.size()) {
    ask.push_back(nextName_++);
    ++asking_;
  }
  return ask;
}

bool PlayerSelection::ownerFound(std::size_t index, const std::string& owner) {
  if (asking_ > 0) --asking_;
  if (owner.empty()) return false;
  auto [found, isNew] = firstNameByOwner_.emplace(owner, index);
  if (!isNew) found->second = std::min(found->second, index);
  return isNew;
}

bool PlayerSelection::settled() const {
  return asking_ == 0 && (firstNameByOwner_.size() >= limit_ || nextName_ >= names_.size());
}

std::vector<PlayerSelection::Player> PlayerSelection::players() const {
  std::vector<Player> players;
  for (const auto& [owner, firstName] : firstNameByOwner_) players.push_back({owner, firstName});
  std::sort(players.begin(), players.end(), [](const Player& a, const Player& b) { return a.firstName < b.firstName; });
  return players;
}

}  // namespace tunewhisk::mpris
