// Pixel tests of labels holding text as people write it: line breaks, long words, CJK, emoji.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/drawing/compositor.h"
#include "platform/drawing/compositor_test_scene.h"

namespace gp {
namespace {

const Color kBackground = Color::sRGB(0.09, 0.13, 0.24);

// A left-aligned label with room for more lines than it may show, on a dark panel.
struct LabelScene {
  GlassView panel{{0, 0, 360, 160}};
  TextField label;

  LabelScene(int lines, const std::string& text) {
    panel.setWantsLayer(true);
    panel.layer()->backgroundColor = kBackground;
    label.setFrame({20, 0, 320, 160});
    label.font = {22, FontWeight::semibold};
    label.textColor = Color::white();
    label.maximumNumberOfLines = lines;
    label.setStringValue(text);
    panel.addSubview(label);
  }
};

bool isText(const Rgba& p) { return p.r > 120 && p.g > 120 && p.b > 120; }

// Rows (from the top) and columns that hold text.
struct Extent {
  int top = -1, bottom = -1, left = -1, right = -1;
};

Extent textExtent(const Bitmap& frame, int fromRow = 0, int toRow = -1) {
  Extent e;
  if (toRow < 0) toRow = frame.height;
  for (int y = fromRow; y < toRow; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (!isText(pixel(frame, x, y))) continue;
      if (e.top < 0) e.top = y;
      e.bottom = y;
      if (e.left < 0 || x < e.left) e.left = x;
      if (x > e.right) e.right = x;
    }
  }
  return e;
}

Bitmap render(int lines, const std::string& text, const std::string& name) {
  LabelScene scene(lines, text);
  Bitmap frame = composite(scene.panel, 1);
  keep(frame, name);
  return frame;
}

constexpr int kLineHeight = 27;  // about 27 pixels per line of 22 points at 1x

// "Original" over "Translation" shows two lines: nothing of the third (accents that reach above
// its letters included), and an ellipsis after "Translation" where the cut is.
TEST(CompositorText, ALabelShowsAtMostItsLinesWhateverBreaksItHolds) {
  const Extent two = textExtent(render(2, "Original\nTranslation", "two_lines"));
  ASSERT_GT(two.bottom, kLineHeight);  // the reference really has a second line
  const std::pair<const char*, std::string> breaks[] = {
      {"LF", "\n"}, {"CR", "\r"}, {"CR LF", "\r\n"}, {"U+2028", "\xE2\x80\xA8"}, {"U+2029", "\xE2\x80\xA9"}};
  for (const auto& [name, lineBreak] : breaks) {
    const std::string text = "Original" + lineBreak + "Translation" + lineBreak + "\xC3\x80\xC3\x89\xC3\x8E third";
    const Bitmap frame = render(2, text, std::string("cut_") + name);
    const Extent cut = textExtent(frame);
    EXPECT_LE(cut.bottom, two.bottom + 1) << name << ": no pixel of a third line";
    const Extent secondLine = textExtent(frame, kLineHeight);
    const Extent referenceSecond = textExtent(render(2, "Original\nTranslation", "two_lines"), kLineHeight);
    EXPECT_GT(secondLine.right, referenceSecond.right + 10) << name << ": the ellipsis after the second line";
  }
}

TEST(CompositorText, AOneLineLabelShowsItsFirstLineWithAnEllipsis) {
  const Extent alone = textExtent(render(1, "Title", "title"));
  const Extent cut = textExtent(render(1, "Title\nSubtitle of the track", "title_cut"));
  EXPECT_LT(cut.bottom, kLineHeight);
  EXPECT_GT(cut.right, alone.right + 10);
  // A break at the very end cuts nothing and adds no ellipsis.
  EXPECT_NEAR(textExtent(render(1, "Title\n", "title_break")).right, alone.right, 1);
}

// A long word is broken at the label's edge without a hyphen: the first line ends in a tall
// stroke of "I", never in the short bar of "-".
TEST(CompositorText, ABrokenWordGetsNoHyphen) {
  const Bitmap frame = render(2, std::string(60, 'I'), "long_word");
  const Extent first = textExtent(frame, 0, kLineHeight);
  ASSERT_GE(first.right, 0);
  int tall = 0;
  for (int y = first.top; y <= first.bottom; ++y) tall += isText(pixel(frame, first.right, y));
  EXPECT_GT(tall, 10);
}

// The fallback fonts draw CJK and emoji: "一" is one thin horizontal stroke (an empty box for a
// missing glyph would be as tall as a capital), and emoji are drawn in their own colours.
// A word of 300 KB is cut before layout to what the lines can hold; what shows is what a word
// just too long for them shows, narrowest letters included.
TEST(CompositorText, AnEndlessWordShowsAsOneThatOverfillsItsLines) {
  for (const char letter : {'w', 'i'}) {
    const std::string name = std::string("endless_word_") + letter;
    const Bitmap endless = render(2, std::string(300000, letter), name);
    const Bitmap overfull = render(2, std::string(200, letter), name + "_reference");
    ASSERT_EQ(endless.pixels.size(), overfull.pixels.size());
    EXPECT_EQ(endless.pixels, overfull.pixels) << letter;
  }
}

TEST(CompositorText, CjkAndEmojiAreDrawnNotBoxes) {
  const Extent cjk = textExtent(render(1, "\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80", "cjk"));
  ASSERT_GE(cjk.top, 0);
  EXPECT_LT(cjk.bottom - cjk.top, 5);
  EXPECT_GT(cjk.right - cjk.left, 40);

  const Bitmap emoji = render(1, "\xF0\x9F\x98\x80\xF0\x9F\x8D\x8A", "emoji");  // grinning face, tangerine
  int coloured = 0;
  for (int y = 0; y < kLineHeight + 4; ++y) {
    for (int x = 0; x < emoji.width; ++x) {
      const Rgba p = pixel(emoji, x, y);
      coloured += p.r > 180 && p.g > 80 && p.b < 90;  // yellow and orange
    }
  }
  EXPECT_GT(coloured, 50);
}

TEST(CompositorText, RightToLeftTextStaysAtTheRightEdge) {
  LabelScene scene(2, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");  // Hebrew "shalom"
  const Bitmap frame = composite(scene.panel, 1);
  const Extent e = textExtent(frame);
  EXPECT_GT(e.right, 320);
  EXPECT_GT(e.left, 200);
}

}  // namespace
}  // namespace gp
