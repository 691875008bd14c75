/*
 * Checks the two placement functions as pure arithmetic, with tables of inputs and exact results
 * and no overlay involved.
 */
#include "render/placement.h"

#include <gtest/gtest.h>

namespace gp {
namespace {

TEST(Placement, SizeTable) {
  struct Case {
    bool showTrack, lineEmpty, wide;
    Size size;
  };
  // All eight combinations of the flags. Without a track the line makes no difference, so those
  // rows come in equal pairs.
  const Case cases[] = {
      {false, false, false, {360, 112}}, {false, true, false, {360, 112}}, {false, false, true, {560, 112}},
      {false, true, true, {560, 112}},   {true, true, false, {360, 90}},   {true, true, true, {560, 90}},
      {true, false, false, {360, 190}},  {true, false, true, {560, 174}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(panelSize(c.showTrack, c.lineEmpty, c.wide), c.size) << c.showTrack << c.lineEmpty << c.wide;
  }
}

TEST(Placement, OriginKeepsTheMargins) {
  const Rect screen{0, 0, 1440, 900};
  struct Case {
    const char* name;
    Rect screen;
    double px, py;
    Size panel;
    Point origin;
  };
  // The default row works out as 1440 * 0.5 - 180 = 540 and 900 * 0.15 - 56 = 79. At the right
  // edge the cap is 1440 - 360 - 12 = 1068.
  const Case cases[] = {
      {"default, no track", screen, 0.5, 0.15, {360, 112}, {540, 79}},
      {"default, track and line", screen, 0.5, 0.15, {360, 190}, {540, 40}},
      {"wide, track and line", screen, 0.5, 0.15, {560, 174}, {440, 48}},
      {"left edge", screen, 0, 0.15, {360, 112}, {12, 79}},
      {"right edge", screen, 1, 0.15, {360, 112}, {1068, 79}},
      {"beyond both ends", screen, -3, 7, {360, 112}, {12, 900 - 112 - 12}},
      {"too narrow: near margin wins", {100, 50, 300, 900}, 0.5, 0.5, {360, 112}, {112, 444}},
      {"screen not at the origin", {-1440, 0, 1440, 900}, 0.5, 0.15, {360, 112}, {-900, 79}},
  };
  for (const auto& c : cases) EXPECT_EQ(panelOrigin(c.screen, c.px, c.py, c.panel), c.origin) << c.name;
}

}  // namespace
}  // namespace gp
