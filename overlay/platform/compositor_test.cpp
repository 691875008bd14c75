#include "compositor.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "png_writer.h"
#include "render/vinyl_view.h"
#include "theme/lock_theme.h"

namespace gp {
namespace {

using nlohmann::json;

// Pango keeps the fonts it has loaded in its default font map for the life of the process;
// releasing it at the end lets the leak checker see only what the compositor itself keeps.
// (Cairo's own static caches are left alone: resetting them races with Pango's font thread.)
class ReleaseFonts : public testing::Environment {
 public:
  void TearDown() override { pango_cairo_font_map_set_default(nullptr); }
};
const auto* const kReleaseFonts = testing::AddGlobalTestEnvironment(new ReleaseFonts);

}  // namespace
}  // namespace gp

// Fontconfig keeps a few bytes from parsing its configuration on Pango's font-loading thread,
// beyond the reach of any release call.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace gp {
namespace {

struct Rgba {
  double r, g, b, a;  // unpremultiplied, 0…255
};

// The pixel under a point given in the root's coordinates (y upwards).
Rgba pixelAt(const Bitmap& frame, double scale, double x, double y) {
  const int px = static_cast<int>(x * scale);
  const int py = static_cast<int>(frame.height - y * scale);
  const std::uint32_t p = frame.at(px, py);
  const double a = p >> 24;
  auto channel = [&](int shift) { return a == 0 ? 0.0 : ((p >> shift) & 0xFF) * 255.0 / a; };
  return {channel(16), channel(8), channel(0), a};
}

Rgba pixel(const Bitmap& frame, int px, int py) {
  return pixelAt(frame, 1, px + 0.5, frame.height - py - 0.5);
}

// Set GP_SCENE_DIR to look at the scenes.
void keep(const Bitmap& frame, const std::string& name) {
  if (const char* dir = std::getenv("GP_SCENE_DIR")) writePng(frame, std::string(dir) + "/" + name + ".png");
}

constexpr double kTint = 0.04 * 255;  // the glass's white veil, about 4 %

// The overlay without track: glass, theme and one lyric line.
struct LyricScene {
  GlassView glass{{0, 0, 360, 112}};
  LockTheme theme{glass};
  TextField lyric;

  explicit LyricScene(const json& appearance) {
    glass.layer()->cornerRadius = 22;
    glass.layer()->borderWidth = 1.25;
    glass.layer()->borderColor = Color::white().withAlpha(0.14);
    lyric.setFrame({21.25, 33.25, 317.5, 57.5});
    lyric.font = {22, FontWeight::semibold};
    lyric.alignment = TextAlignment::center;
    lyric.maximumNumberOfLines = 2;
    glass.addSubview(lyric);
    theme.apply(appearance, nullptr, "", glass.bounds());
  }
  void setWords(const std::vector<std::string>& words, const std::vector<Color>& colors) {
    std::vector<TextRun> runs;
    for (std::size_t i = 0; i < words.size(); ++i) runs.push_back({words[i], lyric.font, colors[i % colors.size()]});
    lyric.setAttributedStringValue(runs);
  }
};

const std::vector<std::string> kWords = {"Shine ", "on ", "through ", "the ", "longest ", "night ",
                                         "until ", "the ", "morning ", "light"};
const json kGradientAppearance = {
    {"highlightStops", {{{"at", 0}, {"color", "#ff0000"}}, {{"at", 1}, {"color", "#0000ff"}}}}};

bool fullyCovered(const Rgba& p) { return p.r == 255 && p.g == 255 && p.b == 255; }

TEST(Compositor, VinylDiscAndGrooves) {
  View root{{0, 0, 100, 100}};
  VinylView vinyl{{10, 10, 67.5, 67.5}};
  root.addSubview(vinyl);
  const Bitmap frame = composite(root, 4);
  keep(frame, "vinyl");
  ASSERT_EQ(frame.width, 400);
  const double disc = 0.09 * 255, groove = 0.23 * 255;
  const double cx = 43.75, cy = 43.75;
  // Centre, and between the outer grooves (radius 29.75): disc fill.
  for (auto [x, y] : {std::pair{cx, cy}, std::pair{cx + 29.75, cy}, std::pair{cx, cy - 29.75}}) {
    const Rgba p = pixelAt(frame, 4, x, y);
    EXPECT_NEAR(p.r, disc, 1.5) << x << "," << y;
    EXPECT_EQ(p.a, 255);
  }
  // On the outer groove (radius 31.75, 0.7 points wide) and on the innermost one (15.75).
  for (auto [x, y] : {std::pair{cx + 31.75, cy + 0.1}, std::pair{cx - 15.75, cy + 0.1}, std::pair{cx, cy + 31.75}}) {
    const Rgba p = pixelAt(frame, 4, x, y);
    EXPECT_NEAR(p.g, groove, 6) << x << "," << y;
  }
  EXPECT_EQ(pixelAt(frame, 4, cx + 35, cy).a, 0);  // outside the disc
}

TEST(Compositor, SolidBackgroundShowsThroughScrimAndGlass) {
  LyricScene bright({{"background", "solid"}, {"backgroundColor", "#ff0000"}, {"backgroundDim", 0}});
  const Bitmap brightFrame = composite(bright.glass, 2);
  keep(brightFrame, "solid-red-dim0");
  const Rgba clear = pixelAt(brightFrame, 2, 20, 20);
  EXPECT_NEAR(clear.r, 255, 1);
  EXPECT_NEAR(clear.g, kTint, 3);
  EXPECT_NEAR(clear.b, kTint, 3);

  LyricScene dimmed({{"background", "solid"}, {"backgroundColor", "#ff0000"}});
  const Bitmap dimmedFrame = composite(dimmed.glass, 2);
  keep(dimmedFrame, "solid-red-dim30");
  // The scrim's 30 % black on the left, then the glass's veil.
  const Rgba dim = pixelAt(dimmedFrame, 2, 20, 20);
  EXPECT_NEAR(dim.r, 255 * 0.7 * (1 - 0.04) + kTint, 4);
  EXPECT_NEAR(dim.g, kTint, 3);
  // Darker on the right, where the scrim reaches 45 %.
  EXPECT_LT(pixelAt(dimmedFrame, 2, 345, 20).r, dim.r - 20);
}

TEST(Compositor, ActiveWordsPaintTheHighlightGradientAcrossTheLine) {
  LyricScene scene(kGradientAppearance);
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
}

TEST(Compositor, InactiveWordsBlendTranslucentWhiteOverTheBackground) {
  LyricScene scene(json::object());
  const Bitmap background = composite(scene.glass, 2);
  scene.setWords(kWords, {Color::white()});
  const Bitmap white = composite(scene.glass, 2);
  scene.setWords(kWords, {Color::white().withAlpha(0.32)});
  const Bitmap inactive = composite(scene.glass, 2);
  int covered = 0;
  for (int y = 0; y < white.height; ++y) {
    for (int x = 0; x < white.width; ++x) {
      if (!fullyCovered(pixel(white, x, y))) continue;
      ++covered;
      const Rgba under = pixel(background, x, y), p = pixel(inactive, x, y);
      ASSERT_NEAR(p.r, under.r * 0.68 + 255 * 0.32, 1.5) << x << "," << y;
      ASSERT_NEAR(p.b, under.b * 0.68 + 255 * 0.32, 1.5) << x << "," << y;
    }
  }
  EXPECT_GT(covered, 500);

  // Mixed, as the lyric shows it: for the picture.
  scene.theme.apply(kGradientAppearance, nullptr, "", scene.glass.bounds());
  const Color highlight = scene.theme.highlight(kGradientAppearance, scene.lyric.bounds());
  scene.setWords(kWords, {highlight, highlight, highlight, Color::white().withAlpha(0.32)});
  keep(composite(scene.glass, 2), "highlight-mixed");
}

TEST(Compositor, BorderLiesInsideTheRoundedBounds) {
  LyricScene scene({{"background", "solid"}, {"backgroundColor", "#000000"}, {"backgroundDim", 0}});
  const Bitmap frame = composite(scene.glass, 2);
  keep(frame, "border");
  // 1.25 points at 2x: the outer two pixel columns are border, the next ones background.
  const int middle = frame.height / 2;
  EXPECT_NEAR(pixel(frame, 0, middle).r, kTint + 0.14 * (255 - kTint), 2);
  EXPECT_NEAR(pixel(frame, 1, middle).r, kTint + 0.14 * (255 - kTint), 2);
  EXPECT_NEAR(pixel(frame, 4, middle).r, kTint, 1.5);
  EXPECT_NEAR(pixel(frame, frame.width - 1, middle).r, kTint + 0.14 * (255 - kTint), 2);
  // The corners are cut round, and the border follows them.
  EXPECT_EQ(pixel(frame, 0, 0).a, 0);
  EXPECT_EQ(pixel(frame, frame.width - 1, frame.height - 1).a, 0);
  const int inset = static_cast<int>(22 * 2 * (1 - 1 / std::sqrt(2.0)));  // on the arc's diagonal
  EXPECT_GT(pixel(frame, inset + 1, inset + 1).r, kTint + 15);
}

TEST(Compositor, TextLaysOutAlikeAtEveryScale) {
  LyricScene scene(json::object());
  scene.setWords(kWords, {Color::white()});
  auto coveredColumns = [&](double scale) {
    const Bitmap frame = composite(scene.glass, scale);
    int first = frame.width, last = -1;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        if (pixel(frame, x, y).b > 200) first = std::min(first, x), last = std::max(last, x);
      }
    }
    return std::pair{first / scale, last / scale};
  };
  const auto [first1, last1] = coveredColumns(1);
  const auto [first2, last2] = coveredColumns(2);
  EXPECT_NEAR(first1, first2, 1.0);
  EXPECT_NEAR(last1, last2, 1.0);
  EXPECT_GT(last1 - first1, 250);  // the first line spans most of the field
}

TEST(Compositor, TruncatesToTheMaximumNumberOfLines) {
  LyricScene scene(json::object());
  std::vector<std::string> many;
  for (int i = 0; i < 12; ++i) many.insert(many.end(), kWords.begin(), kWords.end());
  scene.lyric.setFrame({21.25, 0, 317.5, 112});  // room for more than two lines
  scene.setWords(many, {Color::white()});
  const Bitmap frame = composite(scene.glass, 1);
  keep(frame, "truncated");
  int lowest = -1;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 30; x < 330; ++x) {
      if (pixel(frame, x, y).b > 200) lowest = y;
    }
  }
  EXPECT_GT(lowest, 40);  // a second line
  EXPECT_LT(lowest, 70);  // and no third: about 27 points per line from the top
}

TEST(Compositor, DrawsTextThatIsNotValidUtf8) {
  LyricScene scene(json::object());
  scene.setWords({"ok \xff\xfe", "", "\xc3"}, {Color::white()});
  const Bitmap frame = composite(scene.glass, 1);
  int bright = 0;
  for (std::uint32_t p : frame.pixels) bright += (p & 0xFF) > 200;
  EXPECT_GT(bright, 10);
}

TEST(Compositor, HiddenViewsAndTheirSubviewsAreNotDrawn) {
  View root{{0, 0, 40, 40}};
  View holder{{0, 0, 40, 40}};
  VinylView vinyl{{0, 0, 40, 40}};
  root.addSubview(holder);
  holder.addSubview(vinyl);
  EXPECT_EQ(pixelAt(composite(root, 1), 1, 20, 20).a, 255);
  holder.setHidden(true);
  EXPECT_EQ(pixelAt(composite(root, 1), 1, 20, 20).a, 0);
}

TEST(Compositor, ImageViewFitsTheImageCentred) {
  auto image = std::make_shared<Bitmap>(2, 1);
  image->at(0, 0) = image->at(1, 0) = 0xFFFF0000u;
  View root{{0, 0, 40, 40}};
  ImageView view;
  view.setFrame({0, 0, 40, 40});
  view.image = image;
  root.addSubview(view);
  const Bitmap frame = composite(root, 1);
  EXPECT_EQ(pixelAt(frame, 1, 20, 35).a, 0);  // above the 40 × 20 picture
  EXPECT_EQ(pixelAt(frame, 1, 20, 5).a, 0);   // below it
  const Rgba inside = pixelAt(frame, 1, 2, 20);
  EXPECT_EQ(inside.a, 255);
  EXPECT_EQ(inside.r, 255);
}

TEST(Compositor, ArtPictureCoversTheGlass) {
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

TEST(Compositor, ButtonTitleInItsTint) {
  View root{{0, 0, 40, 40}};
  Button button;
  button.setFrame({0, 0, 40, 40});
  button.title = "X";
  button.font = {30, FontWeight::semibold};
  button.contentTintColor = Color::sRGB(0, 1, 0);
  root.addSubview(button);
  const Bitmap frame = composite(root, 1);
  EXPECT_EQ(pixelAt(frame, 1, 20, 20).g, 255);  // the cross of the X, in the middle
  EXPECT_EQ(pixelAt(frame, 1, 20, 20).r, 0);
  EXPECT_EQ(pixelAt(frame, 1, 2, 2).a, 0);
}

}  // namespace
}  // namespace gp
