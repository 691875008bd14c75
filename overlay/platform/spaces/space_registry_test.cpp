/*
 * Checks the content and order of the lists the registry hands over, with a recorder standing in
 * for the real keeper. Each test builds its own registry, changes it step by step and compares the
 * last list received.
 */
#include "platform/spaces/space_registry.h"

#include <gtest/gtest.h>

namespace gp::spaces {
namespace {

using Windows = std::vector<std::uint64_t>;

// A registry whose stack keeper is a record of the last list it was given.
struct RecordedRegistry {
  Windows kept;
  int updates = 0;
  // The callback writes through this, so the recorder must stay where it was built, and the
  // members it fills are declared ahead of the registry.
  SpaceRegistry registry{[this](Windows windows) {
    kept = std::move(windows);
    ++updates;
  }};
};

TEST(SpaceRegistry, KeepsTheShownSpacesWindowsLowestLevelFirst) {
  RecordedRegistry r;
  std::int32_t high = r.registry.create();
  std::int32_t low = r.registry.create();
  std::int32_t hidden = r.registry.create();
  ASSERT_TRUE(r.registry.setLevel(high, 500));
  ASSERT_TRUE(r.registry.setLevel(low, -3));
  // The highest level of the three, yet window 30 must not turn up in any list, because only shown
  // spaces are collected.
  ASSERT_TRUE(r.registry.setLevel(hidden, 1000));
  ASSERT_TRUE(r.registry.addWindows(high, {10, 11}));
  ASSERT_TRUE(r.registry.addWindows(low, {20}));
  ASSERT_TRUE(r.registry.addWindows(hidden, {30}));
  EXPECT_EQ(r.kept, Windows{}) << "nothing is kept before a space is shown";

  ASSERT_TRUE(r.registry.setShown(high, true));
  ASSERT_TRUE(r.registry.setShown(low, true));
  // Level -3 sorts before 500 although high has the lower id, so window 20 lies at the bottom.
  EXPECT_EQ(r.kept, (Windows{20, 10, 11}));

  // Raising the low space above the other reorders the kept windows at once.
  ASSERT_TRUE(r.registry.setLevel(low, 900));
  EXPECT_EQ(r.kept, (Windows{10, 11, 20}));

  ASSERT_TRUE(r.registry.setShown(low, false));
  EXPECT_EQ(r.kept, (Windows{10, 11}));
  ASSERT_TRUE(r.registry.destroy(high));
  EXPECT_EQ(r.kept, Windows{});
}

TEST(SpaceRegistry, AddingWindowsMovesThemOutOfEveryOtherSpace) {
  RecordedRegistry r;
  std::int32_t first = r.registry.create();
  std::int32_t second = r.registry.create();
  // first keeps the default level 0, so windows of second come after its own.
  ASSERT_TRUE(r.registry.setLevel(second, 1));
  ASSERT_TRUE(r.registry.addWindows(first, {1, 2, 3}));
  ASSERT_TRUE(r.registry.setShown(first, true));
  ASSERT_TRUE(r.registry.setShown(second, true));

  ASSERT_TRUE(r.registry.addWindows(second, {2}));
  EXPECT_EQ(r.kept, (Windows{1, 3, 2})) << "window 2 lives only in the higher space now";

  ASSERT_TRUE(r.registry.setShown(second, false));
  EXPECT_EQ(r.kept, (Windows{1, 3})) << "hiding the space it moved to hides window 2";
}

TEST(SpaceRegistry, UnknownSpacesAreRefusedAndChangeNothing) {
  RecordedRegistry r;
  std::int32_t space = r.registry.create();
  ASSERT_TRUE(r.registry.addWindows(space, {7}));
  ASSERT_TRUE(r.registry.setShown(space, true));
  // Two by now, from addWindows and setShown; create does not call the keeper.
  int updates = r.updates;
  const std::int32_t unknown = space + 100;

  EXPECT_FALSE(r.registry.exists(unknown));
  EXPECT_FALSE(r.registry.setLevel(unknown, 1));
  // Window 7 is in the existing space. The target is looked up before the purge, so a refused add
  // must leave the window there.
  EXPECT_FALSE(r.registry.addWindows(unknown, {7}));
  EXPECT_FALSE(r.registry.setShown(unknown, false));
  EXPECT_FALSE(r.registry.destroy(unknown));
  EXPECT_EQ(r.updates, updates);
  EXPECT_EQ(r.kept, Windows{7});

  ASSERT_TRUE(r.registry.destroy(space));
  EXPECT_FALSE(r.registry.destroy(space)) << "a space is destroyed once";
}

}  // namespace
}  // namespace gp::spaces
