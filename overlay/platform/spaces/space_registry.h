#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace gp::spaces {

// The spaces of this process: their level, their windows and whether they are shown. After every
// change the windows of the shown spaces go to `keepOnTop` (the stack keeper, which holds them
// above every other window), lowest level first.
class SpaceRegistry {
 public:
  using KeepOnTop = std::function<void(std::vector<std::uint64_t> windowsBottomFirst)>;
  explicit SpaceRegistry(KeepOnTop keepOnTop) : keepOnTop_(std::move(keepOnTop)) {}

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
  KeepOnTop keepOnTop_;
};

}  // namespace gp::spaces
