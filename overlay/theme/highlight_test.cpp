/*
 * Checks the highlight colour through a LockTheme on a glass view: plain colours read from text,
 * gradients painted into a pattern image, and the reuse of that image while its key stays equal.
 * The fixture builds a new theme for each test, so no cached fill carries over from one to the
 * next. Calls inside one test share the cache, so each must change the appearance or the width to
 * be computed anew.
 */
#include <gtest/gtest.h>

#include "theme/lock_theme.h"

namespace gp {
namespace {

using nlohmann::json;

// The fractional size shows the rounding up of the pattern image: 317.5 by 57.5 gives 318 by 58
// pixels.
const Rect kLyric{0, 0, 317.5, 57.5};

class HighlightTest : public testing::Test {
 protected:
  GlassView glass{{0, 0, 360, 190}};
  // Must stay below `glass`: members are built in order, and the theme's constructor puts its
  // layers into that view.
  LockTheme theme{glass};
};

std::uint32_t red(std::uint32_t pixel) { return (pixel >> 16) & 0xFF; }
std::uint32_t blue(std::uint32_t pixel) { return pixel & 0xFF; }

TEST_F(HighlightTest, PlainColours) {
  EXPECT_EQ(theme.highlight(json::object(), kLyric), Color::sRGB(1, 1, 1));
  // A single stop is ignored.
  EXPECT_EQ(
      theme.highlight({{"highlightStops", {{{"at", 0}, {"color", "#00ff00"}}}}, {"highlightColor", "#ff0000"}}, kLyric),
      Color::sRGB(1, 0, 0));
  // A text among the stops disables them all.
  EXPECT_EQ(theme.highlight({{"highlightStops", {{{"color", "#00ff00"}}, "#0000ff"}}, {"highlightColor", "#ff0000"}},
                            kLyric.insetBy(1, 0)),
            Color::sRGB(1, 0, 0));
  // A number is not a colour text, so the default white replaces the red cached by the call
  // before.
  EXPECT_EQ(theme.highlight({{"highlightColor", 7}}, kLyric), Color::sRGB(1, 1, 1));
}

TEST_F(HighlightTest, TwoStopsPaintALeftToRightGradient) {
  const json appearance = {{"highlightStops", {{{"at", 0}, {"color", "#ff0000"}}, {{"at", 1}, {"color", "#0000ff"}}}}};
  const Color fill = theme.highlight(appearance, kLyric);
  ASSERT_TRUE(fill.isPattern());
  const Bitmap& image = *fill.pattern;
  EXPECT_EQ(image.width, 318);
  EXPECT_EQ(image.height, 58);
  EXPECT_GT(red(image.at(0, 10)), 250u);
  EXPECT_LT(blue(image.at(0, 10)), 5u);
  EXPECT_GT(blue(image.at(317, 40)), 250u);
  EXPECT_LT(red(image.at(317, 40)), 5u);
  // The centre of column 159 lies at 159.5 / 317.5, about 0.502 of the way, so red is near 127.
  EXPECT_NEAR(static_cast<double>(red(image.at(159, 0))), 127.5, 3);
}

TEST_F(HighlightTest, StopsWithoutLocationOrColourTakeDefaults) {
  // Both stops at 0: the second colour covers the line; a stop without colour is white.
  const Color fill = theme.highlight({{"highlightStops", {{{"color", "#ff0000"}}, json::object()}}}, kLyric);
  ASSERT_TRUE(fill.isPattern());
  EXPECT_EQ(fill.pattern->at(100, 5), 0xFFFFFFFFu);
  EXPECT_EQ(fill.pattern->at(317, 5), 0xFFFFFFFFu);
}

TEST_F(HighlightTest, EmptyFieldGetsAOnePointImage) {
  const json appearance = {{"highlightStops", {{{"at", 0}, {"color", "#ff0000"}}, {{"at", 1}}}}};
  const Color fill = theme.highlight(appearance, {0, 0, 0, 0});
  ASSERT_TRUE(fill.isPattern());
  // Both zero sides are raised to 1 before drawing.
  EXPECT_EQ(fill.pattern->width, 1);
  EXPECT_EQ(fill.pattern->height, 1);
}

TEST_F(HighlightTest, CachesWhileAppearanceAndWidthStayEqual) {
  const json appearance = {{"highlightStops", {{{"at", 0}, {"color", "#ff0000"}}, {{"at", 1}}}}};
  const Color first = theme.highlight(appearance, kLyric);
  const Color again = theme.highlight(appearance, {0, 0, kLyric.width, 20});
  EXPECT_EQ(again.pattern, first.pattern);  // the same image: nothing was drawn
  // Still 58 although these bounds are 20 high, because the height is not part of the key.
  EXPECT_EQ(again.pattern->height, 58);

  json background = appearance;
  background["backgroundDim"] = 40;  // a member only the background reads
  const Color afterBackground = theme.highlight(background, kLyric);
  EXPECT_NE(afterBackground.pattern, first.pattern);
  const Color wider = theme.highlight(background, {0, 0, 517.5, 57.5});
  EXPECT_NE(wider.pattern, afterBackground.pattern);
  EXPECT_EQ(wider.pattern->width, 518);
}

}  // namespace
}  // namespace gp
