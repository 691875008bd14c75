// The theme's background and highlight as the compositor paints them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/drawing/compositor_test_scene.h"
#include "theme/lock_theme.h"

namespace gp {
namespace {

using nlohmann::json;

// The lyric scene with the theme beneath the glass's content, applied to `appearance`.
struct ThemedLyricScene : LyricScene {
  LockTheme theme{glass};
  explicit ThemedLyricScene(const json& appearance) { theme.apply(appearance, nullptr, "", glass.bounds()); }
};

const json kGradientAppearance = {
    {"highlightStops", {{{"at", 0}, {"color", "#ff0000"}}, {{"at", 1}, {"color", "#0000ff"}}}}};

TEST(LockThemePainted, SolidBackgroundShowsThroughScrimAndGlass) {
  ThemedLyricScene bright({{"background", "solid"}, {"backgroundColor", "#ff0000"}, {"backgroundDim", 0}});
  const Bitmap brightFrame = composite(bright.glass, 2);
  keep(brightFrame, "solid-red-dim0");
  const Rgba clear = pixelAt(brightFrame, 2, 20, 20);
  EXPECT_NEAR(clear.r, 255, 1);
  EXPECT_NEAR(clear.g, kTint, 3);
  EXPECT_NEAR(clear.b, kTint, 3);

  ThemedLyricScene dimmed({{"background", "solid"}, {"backgroundColor", "#ff0000"}});
  const Bitmap dimmedFrame = composite(dimmed.glass, 2);
  keep(dimmedFrame, "solid-red-dim30");
  // The scrim's 30 % black on the left, then the glass's veil.
  const Rgba dim = pixelAt(dimmedFrame, 2, 20, 20);
  EXPECT_NEAR(dim.r, 255 * 0.7 * (1 - 0.04) + kTint, 4);
  EXPECT_NEAR(dim.g, kTint, 3);
  // Darker on the right, where the scrim reaches 45 %.
  EXPECT_LT(pixelAt(dimmedFrame, 2, 345, 20).r, dim.r - 20);
}

TEST(LockThemePainted, ActiveWordsPaintTheHighlightGradientAcrossTheLine) {
  ThemedLyricScene scene(kGradientAppearance);
  const Color highlight = scene.theme.highlight(kGradientAppearance, scene.lyric.bounds());
  ASSERT_TRUE(highlight.isPattern());
  scene.setWords(kWords, {Color::white()});
  const Bitmap white = composite(scene.glass, 2);
  scene.setWords(kWords, {highlight});
  const Bitmap painted = composite(scene.glass, 2);
  keep(painted, "highlight-all-active");

  // Where opaque white text covers a pixel fully, the gradient text shows the gradient's colour
  // at that column: red at the line's left end, blue at its right end.
  std::optional<std::pair<int, int>> leftmost, rightmost;
  for (int y = 0; y < white.height; ++y) {
    for (int x = 0; x < white.width; ++x) {
      if (!fullyCovered(pixel(white, x, y))) continue;
      if (!leftmost || x < leftmost->first) leftmost = {x, y};
      if (!rightmost || x > rightmost->first) rightmost = {x, y};
      const double t = (x + 0.5) / 2 - 21.25;
      const Rgba p = pixel(painted, x, y);
      ASSERT_NEAR(p.r, 255 * (1 - t / 317.5), 4) << x << "," << y;
      ASSERT_NEAR(p.b, 255 * t / 317.5, 4) << x << "," << y;
    }
  }
  ASSERT_TRUE(leftmost && rightmost);
  EXPECT_GT(pixel(painted, leftmost->first, leftmost->second).r, 220);
  EXPECT_GT(pixel(painted, rightmost->first, rightmost->second).b, 220);

  // Mixed, as the lyric shows it: for the picture.
  scene.setWords(kWords, {highlight, highlight, highlight, Color::white().withAlpha(0.32)});
  keep(composite(scene.glass, 2), "highlight-mixed");
}

TEST(LockThemePainted, ArtPictureCoversTheGlass) {
  auto art = std::make_shared<Bitmap>(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) art->at(x, y) = x < 32 ? 0xFFE0A020u : 0xFF2040C0u;
  }
  GlassView glass{{0, 0, 360, 112}};
  LockTheme theme{glass};
  theme.apply({{"background", "art"}, {"backgroundDim", 0}}, art, "art", glass.bounds());
  const Bitmap frame = composite(glass, 1);
  keep(frame, "art");
  // Aspect fill of the grown frame: left half orange, right half blue, no gaps at the edges.
  EXPECT_GT(pixelAt(frame, 1, 2, 2).r, 150);
  EXPECT_GT(pixelAt(frame, 1, 358, 110).b, 150);
  EXPECT_EQ(pixelAt(frame, 1, 358, 2).a, 255);
}

// Numbers too large for a double (400 digits) read as full intensity, like 300-digit ones: the
// same white background and the same dark text on it.
TEST(LockThemePainted, ColourNumbersBeyondADoubleReadLikeOtherHugeNumbers) {
  auto paint = [](int digits) {
    const std::string nines(static_cast<std::size_t>(digits), '9');
    ThemedLyricScene scene(
        {{"background", "solid"}, {"backgroundColor", nines + "," + nines + "," + nines}, {"backgroundDim", 0}});
    return std::pair{pixelAt(composite(scene.glass, 1), 1, 20, 20), scene.theme.foreground()};
  };
  const auto [huge, hugeText] = paint(300);
  const auto [beyond, beyondText] = paint(400);
  EXPECT_GT(huge.r, 250);
  EXPECT_EQ(beyond.r, huge.r);
  EXPECT_EQ(beyond.g, huge.g);
  EXPECT_EQ(beyond.b, huge.b);
  EXPECT_EQ(beyondText, hugeText);
  EXPECT_NE(beyondText, Color::white());  // dark text on the light background
}

}  // namespace
}  // namespace gp
