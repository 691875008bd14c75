// Choosing the first players among the MPRIS bus names: a player is a bus
// connection, counted once however many names it owns, and only the players
// chosen are ever called. Owners are asked for in name order, no more at a
// time than could still be chosen, so that names past the limit cost
// nothing but in the rare case of a player owning several names.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace tunewhisk::mpris {

class PlayerSelection {
 public:
  struct Player {
    std::string owner;      // the connection's unique name
    std::size_t firstName;  // index of its first bus name
  };

  // `names` sorted; at most `limit` players are chosen.
  PlayerSelection(std::vector<std::string> names, std::size_t limit);

  const std::string& name(std::size_t index) const { return names_[index]; }

  // The names whose owners to ask for now (indices, in name order); empty
  // while enough questions are out.
  std::vector<std::size_t> namesToAsk();

  // The owner of name `index` ("" when it has none). True when that owner is
  // a player not seen before: it is chosen, and can be called right away.
  bool ownerFound(std::size_t index, const std::string& owner);

  // No question out and none left to ask: the choice is made.
  bool settled() const;

  // The chosen players, ordered by their first name.
  std::vector<Player> players() const;

 private:
  std::vector<std::string> names_;
  std::size_t limit_;
  std::size_t nextName_ = 0;
  std::size_t asking_ = 0;
  std::map<std::string, std::size_t> firstNameByOwner_;
};

}  // namespace tunewhisk::mpris
