#include "platform/drawing/compositor.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>

#include "platform/drawing/compositor_test_scene.h"

namespace gp {
namespace {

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

// A dark blue like the overlay's default background.
const Color kDarkBackground = Color::sRGB(0x17 / 255.0, 0x21 / 255.0, 0x3d / 255.0);

// A lyric scene on a plain background of one colour.
struct PlainLyricScene : LyricScene {
  explicit PlainLyricScene(const Color& background) { glass.layer()->backgroundColor = background; }
};

// A view that draws itself: a white oval filling its bounds.
class OvalView : public View {
 public:
  using View::View;
  void draw(DrawContext& context) const override {
    context.setFill(Color::white());
    context.fillOval(bounds());
  }
};

TEST(Compositor, InactiveWordsBlendTranslucentWhiteOverTheBackground) {
  PlainLyricScene scene(kDarkBackground);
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
}

TEST(Compositor, BorderLiesInsideTheRoundedBounds) {
  PlainLyricScene scene(Color::black());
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
  PlainLyricScene scene(kDarkBackground);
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
  PlainLyricScene scene(kDarkBackground);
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
  PlainLyricScene scene(kDarkBackground);
  scene.setWords({"ok \xff\xfe", "", "\xc3"}, {Color::white()});
  const Bitmap frame = composite(scene.glass, 1);
  int bright = 0;
  for (std::uint32_t p : frame.pixels) bright += (p & 0xFF) > 200;
  EXPECT_GT(bright, 10);
}

TEST(Compositor, DrawsNulAsTheReplacementCharacter) {
  PlainLyricScene scene(kDarkBackground);
  auto drawn = [&](const std::string& text) {
    scene.setWords({text}, {Color::white()});
    return composite(scene.glass, 1).pixels;
  };
  const auto withNul = drawn(std::string("ab\0cd", 5));
  EXPECT_EQ(withNul, drawn("ab\uFFFDcd"));
  EXPECT_NE(withNul, drawn("ab"));  // the text goes on after it
}

TEST(Compositor, HiddenViewsAndTheirSubviewsAreNotDrawn) {
  View root{{0, 0, 40, 40}};
  View holder{{0, 0, 40, 40}};
  OvalView oval{{0, 0, 40, 40}};
  root.addSubview(holder);
  holder.addSubview(oval);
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
