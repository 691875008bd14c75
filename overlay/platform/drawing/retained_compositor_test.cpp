#include "platform/drawing/retained_compositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/drawing/compositor_test_scene.h"
#include "platform/drawing/gradient_image.h"

namespace gp {
namespace {

// A view that draws itself: a white oval filling its bounds.
class OvalView : public View {
 public:
  using View::View;
  void draw(DrawContext& context) const override {
    context.setFill(Color::white(1, 0.5));
    context.fillOval(bounds());
  }
};

// The largest difference of any channel between two frames of one size.
int largestDifference(const Bitmap& a, const Bitmap& b) {
  int largest = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int d =
          std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF));
      largest = std::max(largest, d);
    }
  }
  return largest;
}

bool within(const PixelRect& inner, const PixelRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// A picture of stripes, their colours depending on `seed`.
Image stripes(int seed) {
  auto bitmap = std::make_shared<Bitmap>(64, 48);
  for (int y = 0; y < bitmap->height; ++y) {
    for (int x = 0; x < bitmap->width; ++x) {
      const auto level = static_cast<std::uint32_t>(((x / 8 + y / 12 + seed) % 3) * 100);
      bitmap->at(x, y) = 0xff000000u | (level << 16) | ((255 - level) << 8) | 0x40u;
    }
  }
  return bitmap;
}

// The lyric scene on a gradient, with a blurred picture overhanging the glass on part of it, a
// translucent oval beside the text and an artwork layer.
struct RetainedScene : LyricScene {
  OvalView badge{{300, 92, 16, 16}};
  std::shared_ptr<GradientLayer> gradient = std::make_shared<GradientLayer>();
  std::shared_ptr<Layer> picture = std::make_shared<Layer>();

  RetainedScene() {
    gradient->frame = glass.bounds();
    gradient->colors = std::vector<Color>{Color::sRGB(0.1, 0.2, 0.5), Color::sRGB(0.5, 0.1, 0.3)};
    glass.layer()->insertSublayer(gradient, 0);
    picture->frame = {-20, 30, 200, 100};
    picture->contents = stripes(0);
    picture->contentsGravity = ContentsGravity::resizeAspectFill;
    picture->contentsBlur = 2;
    glass.layer()->insertSublayer(picture, 1);
    glass.addSubview(badge);
    setWords(kWords, {Color::white(), Color::white().withAlpha(0.32)});
  }
};

enum class Expect { nothing, withinLyric, wholeFrame };

struct Step {
  std::string name;
  std::function<void(RetainedScene&)> change;
  Expect expect;
};

const Color kActive = Color::sRGB(1, 0.8, 0.3);
const Color kInactive = Color::white().withAlpha(0.32);

// Each pass must look exactly like a full composite of the same scene, and report as changed
// no more than what a layer-based toolkit would redraw.
TEST(RetainedCompositor, EveryPassLooksLikeAFullCompositeAndReportsOnlyWhatChanged) {
  const std::vector<Step> steps = {
      {"first pass", [](RetainedScene&) {}, Expect::wholeFrame},
      {"same scene again", [](RetainedScene&) {}, Expect::nothing},
      {"same words set anew",
       [](RetainedScene& s) {
         s.setWords(kWords, {Color::white(), kInactive});
       },
       Expect::nothing},
      {"next word active",
       [](RetainedScene& s) {
         s.setWords(kWords, {kActive, kActive, kInactive});
       },
       Expect::withinLyric},
      {"plain text", [](RetainedScene& s) { s.lyric.setStringValue("Another line"); }, Expect::withinLyric},
      {"lyric hidden", [](RetainedScene& s) { s.lyric.setHidden(true); }, Expect::withinLyric},
      {"lyric shown", [](RetainedScene& s) { s.lyric.setHidden(false); }, Expect::withinLyric},
      {"background colours",
       [](RetainedScene& s) { s.gradient->colors = std::vector<Color>{Color::sRGB(0, 0.5, 0.2)}; }, Expect::wholeFrame},
      // The kept blurred picture is drawn again only while what it shows stays the same.
      {"picture blurred more", [](RetainedScene& s) { s.picture->contentsBlur = 5; }, Expect::wholeFrame},
      {"new picture", [](RetainedScene& s) { s.picture->contents = stripes(1); }, Expect::wholeFrame},
      {"picture moves", [](RetainedScene& s) { s.picture->frame.x = 40; }, Expect::wholeFrame},
      {"picture grows", [](RetainedScene& s) { s.picture->frame.width = 320; }, Expect::wholeFrame},
      {"old picture back", [](RetainedScene& s) { s.picture->contents = stripes(0); }, Expect::wholeFrame},
      {"badge moves",
       [](RetainedScene& s) {
         s.badge.setFrame({10, 92, 16, 16});
       },
       Expect::wholeFrame},
      {"glass grows",
       [](RetainedScene& s) {
         s.glass.setFrame({0, 0, 360, 130});
       },
       Expect::wholeFrame},
      {"unchanged after growing", [](RetainedScene&) {}, Expect::nothing},
  };
  for (double scale : {1.0, 1.5, 2.0}) {
    RetainedScene scene;
    RetainedCompositor compositor;
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name + " at scale " + std::to_string(scale));
      step.change(scene);
      const PixelRect changed = compositor.update(scene.glass, scale);
      const Bitmap expected = composite(scene.glass, scale);
      ASSERT_EQ(compositor.frame().width, expected.width);
      ASSERT_EQ(compositor.frame().height, expected.height);
      // Texts are drawn over the kept background as a full render draws them.
      EXPECT_EQ(largestDifference(compositor.frame(), expected), 0);
      const PixelRect whole{0, 0, expected.width, expected.height};
      const Rect& lyric = scene.lyric.frame();
      const PixelRect lyricPixels{static_cast<int>(std::floor(lyric.x * scale)),
                                  static_cast<int>(std::floor(expected.height - lyric.maxY() * scale)),
                                  static_cast<int>(std::ceil(lyric.width * scale)) + 1,
                                  static_cast<int>(std::ceil(lyric.height * scale)) + 1};
      switch (step.expect) {
        case Expect::nothing: EXPECT_TRUE(changed.isEmpty()); break;
        case Expect::withinLyric:
          EXPECT_FALSE(changed.isEmpty());
          EXPECT_TRUE(within(changed, lyricPixels));
          break;
        case Expect::wholeFrame: EXPECT_EQ(changed, whole); break;
      }
      keep(compositor.frame(), "retained_" + std::to_string(&step - steps.data()));
    }
  }
}

// Every pixel in which two frames differ lies inside `changed`: a sink that takes only that
// rectangle of the new frame has the whole new frame.
bool differencesWithin(const Bitmap& before, const Bitmap& after, const PixelRect& changed) {
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      const bool inside =
          x >= changed.x && x < changed.x + changed.width && y >= changed.y && y < changed.y + changed.height;
      if (!inside && before.at(x, y) != after.at(x, y)) return false;
    }
  }
  return true;
}

struct WordsCase {
  std::string name;
  std::vector<std::string> words;
};

// A karaoke line: its words turn active one after another, then back one after another. Each
// step repaints only the words whose colour changed, and the frame is exactly a full render's.
TEST(RetainedCompositor, AKaraokeStepRepaintsOnlyTheWordsThatChangedColour) {
  const std::vector<WordsCase> lines = {
      {"latin on two lines", kWords},
      // Right to left: the first word is drawn at the right.
      {"hebrew",
       {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D ", "\xD7\x99\xD7\xA4\xD7\x94 ",
        "\xD7\x9C\xD7\x99\xD7\x9C\xD7\x94"}},
      {"arabic",
       {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 ", "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 ",
        "\xD8\xA7\xD9\x84\xD9\x84\xD9\x8A\xD9\x84\xD8\xA9"}},
      // Characters without spaces between them, their glyphs side by side.
      {"cjk",
       {"\xE5\xA4\x9C", "\xE3\x81\xAE", "\xE6\xB5\xB7", "\xE3\x81\xAB", "\xE5\x85\x89", "\xE3\x81\x8C", "\xE6\x8F\xBA",
        "\xE3\x82\x8C", "\xE3\x82\x8B"}},
  };
  for (double scale : {1.0, 1.5, 2.0}) {
    // The highlight as the theme gives it: one colour, or a gradient across the line.
    const Color gradient = Color::withPattern(
        drawHorizontalGradient({Color::deviceRGB(1, 0.9, 0.6), Color::deviceRGB(1, 0.5, 0.7)}, {0, 1}, 317.5, 57.5));
    for (const Color& highlight : {kActive, gradient}) {
      for (const WordsCase& line : lines) {
        SCOPED_TRACE(line.name + " at scale " + std::to_string(scale) + (highlight.isPattern() ? ", gradient" : ""));
        RetainedScene scene;
        RetainedCompositor compositor;
        const std::size_t count = line.words.size();
        auto show = [&](std::size_t active) {
          std::vector<TextRun> runs;
          for (std::size_t i = 0; i < count; ++i) {
            runs.push_back({line.words[i], scene.lyric.font, i < active ? highlight : kInactive});
          }
          scene.lyric.setAttributedStringValue(runs);
        };
        show(0);
        compositor.update(scene.glass, scale);
        Bitmap before = compositor.frame();
        const PixelRect lyricBox{0, 0, static_cast<int>(std::ceil(scene.lyric.frame().width * scale)),
                                 static_cast<int>(std::ceil(scene.lyric.frame().height * scale))};
        // Forwards to every word active, then back to none.
        std::vector<std::size_t> steps;
        for (std::size_t active = 1; active <= count; ++active) steps.push_back(active);
        for (std::size_t active = count; active-- > 0;) steps.push_back(active);
        for (std::size_t active : steps) {
          SCOPED_TRACE("active words: " + std::to_string(active));
          show(active);
          const PixelRect changed = compositor.update(scene.glass, scale);
          const Bitmap expected = composite(scene.glass, scale);
          ASSERT_EQ(compositor.frame().pixels.size(), expected.pixels.size());
          EXPECT_EQ(largestDifference(compositor.frame(), expected), 0);
          EXPECT_TRUE(differencesWithin(before, expected, changed));
          // One word's worth, not the line.
          EXPECT_FALSE(changed.isEmpty());
          EXPECT_LT(changed.width * changed.height, lyricBox.width * lyricBox.height / 2);
          before = compositor.frame();
        }
      }
    }
  }
}

// A view drawn over the text must stay over it when only the text changes.
TEST(RetainedCompositor, KeepsTheOrderWhenAViewCoversTheText) {
  RetainedScene scene;
  OvalView cover{{100, 40, 60, 40}};
  scene.glass.addSubview(cover);
  RetainedCompositor compositor;
  compositor.update(scene.glass, 2);
  scene.setWords(kWords, {kActive});
  EXPECT_FALSE(compositor.update(scene.glass, 2).isEmpty());
  EXPECT_LE(largestDifference(compositor.frame(), composite(scene.glass, 2)), 1);
}

TEST(RetainedCompositor, HiddenOrEmptyRootGivesABlankOrNoFrame) {
  RetainedScene scene;
  RetainedCompositor compositor;
  scene.glass.setHidden(true);
  compositor.update(scene.glass, 1);
  EXPECT_EQ(compositor.frame().pixels, composite(scene.glass, 1).pixels);
  scene.glass.setHidden(false);
  EXPECT_FALSE(compositor.update(scene.glass, 1).isEmpty());
  for (double scale : {0.0, -1.0, std::nan("")}) {
    EXPECT_TRUE(compositor.update(scene.glass, scale).isEmpty());
    EXPECT_EQ(compositor.frame().width, 0);
  }
}

}  // namespace
}  // namespace gp
