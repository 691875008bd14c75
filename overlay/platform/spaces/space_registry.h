#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "platform/spaces/window_stack_keeper.h"

namespace gp::spaces {

// The spaces of this process: their level, their windows and whether they are shown. Shown
// spaces hand their windows to the stack keeper, which holds them above every other window.
class SpaceRegistry {
 public:
  std::int32_t create();
  bool exists(std::int32_t space) const { return spaces_.count(space) != 0; }
  bool setLevel(std::int32_t space, std::int32_t level);
  // Moves the windows into the space, out of every other space.
  bool addWindows(std::int32_t space, const std::vector<std::uint64_t>& windows);
  bool setShown(std::int32_t space, bool shown);
  bool destroy(std::int32_t space);

 private:
  struct Space {
    std::int32_t level = 0;
    std::vector<std::uint64_t> windows;
    bool shown = false;
  };

  void updateKeeper();

  std::map<std::int32_t, Space> spaces_;
  std::int32_t nextId_ = 1;
  WindowStackKeeper keeper_;
};

}  // namespace gp::spaces
