/*
 * Sends JSON states through the render fixture and checks what the passes leave in the overlay's
 * views, layers and theme. The first tests cover frames, texts, colours and highlighted words, and
 * read the results straight after send(). The artwork tests that depend on timing replace the
 * overlay's background worker with HeldWork, which keeps the submitted jobs until the test
 * finishes them by index. That lets them look at the state between a pass and its artwork, and
 * finish jobs out of order.
 */
#include "render/content.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/base/base64.h"
#include "platform/images/image_decoder.h"
#include "platform/images/png_writer.h"
#include "render/render_fixture.h"
#include "theme/artwork_colors.h"
#include "theme/lock_theme.h"

namespace gp {
namespace {

using nlohmann::json;

using Content = RenderTest;

// A 1 × 1 PNG, and the same picture under another text.
const std::string kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// A 2 x 1 PNG.
json pngOf2x1() {
  return "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8DwH4QBEfcD/ePF9e8AAAAASUVORK5CYII=";
}

// The cases fill this by position, so the order of the fields matters. Rectangles are x, y, width,
// height, with y counted upwards from the panel's bottom edge.
struct Frames {
  Rect art, vinyl, spindle, title, artist, lyric, close;
};

TEST_F(Content, FrameTableWithTheTrackBlock) {
  const Rect hidden{};  // marks a hidden view; its frame is not compared
  struct Case {
    const char* style;
    const char* line;
    Frames frames;
  };
  // The numbers follow from the panel's size and the margins in layOutContent. In the first case
  // the panel is 360 x 190: the art's y is 190 - 21.25 - 47.5 = 121.25, the title's x is 21.25 +
  // 47.5 + 13.75 = 82.5, and the lyric's y is 190 - (47.5 + 21.25 + 20) - 57.5 = 43.75. In the
  // vinyl style the art is the disc inset by 18.125 on every side, so 67.5 becomes 31.25. Without
  // a line the lone disc's top margin drops from 21.25 to 11.25.
  const Case cases[] = {
      {"other",
       "x",
       {{21.25, 121.25, 47.5, 47.5},
        hidden,
        hidden,
        {82.5, 142, 241.25, 24},
        {82.5, 124, 241.25, 18},
        {21.25, 43.75, 317.5, 57.5},
        {328, 162, 18, 18}}},
      {"vinyl",
       "x",
       {{39.375, 119.375, 31.25, 31.25},
        {21.25, 101.25, 67.5, 67.5},
        {52.5, 132.5, 5, 5},
        {102.5, 132, 221.25, 24},
        {102.5, 114, 221.25, 18},
        {21.25, 23.75, 317.5, 57.5},
        {328, 162, 18, 18}}},
      {"wide",
       "x",
       {{21.25, 105.25, 47.5, 47.5},
        hidden,
        hidden,
        {82.5, 126, 441.25, 24},
        {82.5, 108, 441.25, 18},
        {21.25, 27.75, 517.5, 57.5},
        {528, 146, 18, 18}}},
      {"other",
       "",
       {{21.25, 21.25, 47.5, 47.5},
        hidden,
        hidden,
        {82.5, 42, 241.25, 24},
        {82.5, 24, 241.25, 18},
        hidden,
        {328, 62, 18, 18}}},
      {"vinyl",
       "",
       {{39.375, 29.375, 31.25, 31.25},
        {21.25, 11.25, 67.5, 67.5},
        {52.5, 42.5, 5, 5},
        {102.5, 42, 221.25, 24},
        {102.5, 24, 221.25, 18},
        hidden,
        {328, 62, 18, 18}}},
      {"wide",
       "",
       {{21.25, 21.25, 47.5, 47.5},
        hidden,
        hidden,
        {82.5, 42, 441.25, 24},
        {82.5, 24, 441.25, 18},
        hidden,
        {528, 62, 18, 18}}},
  };
  for (const auto& c : cases) {
    send({{"preview", true}, {"visible", true}, {"showTrack", true}, {"style", c.style}, {"line", c.line}});
    auto check = [&](const char* name, const View& view, const Rect& expected) {
      EXPECT_EQ(view.isHidden(), expected == hidden) << c.style << " '" << c.line << "' " << name;
      if (expected != hidden) {
        // The expected values are all multiples of 0.125, which a double holds exactly.
        EXPECT_EQ(view.frame(), expected) << c.style << " '" << c.line << "' " << name;
      }
    };
    check("art", overlay->art, c.frames.art);
    check("vinyl", overlay->vinyl, c.frames.vinyl);
    check("spindle", overlay->spindle, c.frames.spindle);
    check("title", overlay->title, c.frames.title);
    check("artist", overlay->artist, c.frames.artist);
    check("lyric", overlay->lyric, c.frames.lyric);
    check("close", overlay->closeButton, c.frames.close);
  }
}

TEST_F(Content, WithoutTheTrackBlockOnlyTheLyricShows) {
  struct Case {
    const char* style;
    Rect lyric;
  };
  // Without the track block the lyric starts 21.25 below the top whatever the style: in a panel
  // 112 high, 112 - 21.25 - 57.5 = 33.25. The wide style changes just the width, 560 - 2 * 21.25 =
  // 517.5.
  const Case cases[] = {{"other", {21.25, 33.25, 317.5, 57.5}},
                        {"vinyl", {21.25, 33.25, 317.5, 57.5}},
                        {"wide", {21.25, 33.25, 517.5, 57.5}}};
  for (const auto& c : cases) {
    // A title is sent but showTrack is not, so the title's view has to stay hidden although it has
    // a text.
    send({{"preview", true}, {"visible", true}, {"style", c.style}, {"line", "x"}, {"title", "t"}});
    EXPECT_EQ(overlay->lyric.frame(), c.lyric) << c.style;
    EXPECT_FALSE(overlay->lyric.isHidden());
    // The disc and spindle need both showTrack and the vinyl style, so they are hidden here in the
    // vinyl case too.
    for (const View* view : {static_cast<const View*>(&overlay->title), static_cast<const View*>(&overlay->artist),
                             static_cast<const View*>(&overlay->art), static_cast<const View*>(&overlay->vinyl),
                             static_cast<const View*>(&overlay->spindle)}) {
      EXPECT_TRUE(view->isHidden()) << c.style;
    }
  }
  send({{"preview", true}, {"visible", true}});
  EXPECT_TRUE(overlay->lyric.isHidden());
}

TEST_F(Content, TextsAndColours) {
  send({{"preview", true},
        {"visible", true},
        {"showTrack", true},
        {"title", "Song"},
        {"artist", "Band"},
        {"line", "la"},
        {"appearance", {{"highlightColor", "#ff0000"}}}});
  EXPECT_EQ(overlay->title.stringValue(), "Song");
  EXPECT_EQ(overlay->artist.stringValue(), "Band");
  EXPECT_EQ(overlay->lyric.stringValue(), "la");
  EXPECT_EQ(overlay->title.textColor, Color::white());
  EXPECT_EQ(overlay->artist.textColor, overlay->theme->secondary());
  // layOutContent first gives the lyric the foreground colour and then replaces it with the
  // theme's highlight; the title keeps the foreground.
  EXPECT_EQ(overlay->lyric.textColor, Color::sRGB(1, 0, 0));
  EXPECT_EQ(overlay->title.maximumNumberOfLines, 1);
  // The passes set the limit of one line on the title and artist but leave the lyric's own limit
  // alone.
  EXPECT_EQ(overlay->lyric.maximumNumberOfLines, 2);
  // A title that is not a string reads as empty, and it replaces the earlier "Song" instead of
  // leaving it in place.
  send({{"preview", true}, {"visible", true}, {"title", 5}});
  EXPECT_EQ(overlay->title.stringValue(), "");
}

TEST_F(Content, HighlightedWords) {
  struct Case {
    const char* name;
    std::string line;
    json words;
    bool highlighted;
  };
  // Runs are set when highlightWords is an array of objects whose texts join to the line. "la "
  // and "la" give "la la", which matches the first line but not "la la la"; an empty array joins
  // to "", which differs from "la la". The last case differs in bytes but is equal after NFC
  // normalisation.
  const Case cases[] = {
      {"words join to the line", "la la", json::array({{{"text", "la "}, {"active", true}}, {{"text", "la"}}}), true},
      {"one word short", "la la la", json::array({{{"text", "la "}, {"active", true}}, {{"text", "la"}}}), false},
      {"a string element", "la la", json::array({{{"text", "la "}}, "la"}), false},
      {"an empty array", "la la", json::array(), false},
      {"not an array", "la la", "la la", false},
      {"canonically equivalent (NFD words, NFC line)", "caf\u00e9",
       json::array({{{"text", "cafe\u0301"}, {"active", true}}}), true},
  };
  for (const auto& c : cases) {
    send({{"preview", true},
          {"visible", true},
          {"line", c.line},
          {"highlightWords", c.words},
          {"appearance", {{"highlightColor", "#00ff00"}}}});
    EXPECT_EQ(overlay->lyric.attributedStringValue().has_value(), c.highlighted) << c.name;
    // When highlightWords gives up early, the plain text that fillContent set before it is what
    // remains.
    if (!c.highlighted) {
      EXPECT_EQ(overlay->lyric.stringValue(), c.line) << c.name;
    }
  }
  // The second word's "active" is a string, not a boolean, so it falls back to false and the word
  // is drawn in dimmed white.
  send({{"preview", true},
        {"visible", true},
        {"line", "la la"},
        {"highlightWords", json::array({{{"text", "la "}, {"active", true}}, {{"text", "la"}, {"active", "yes"}}})},
        {"appearance", {{"highlightColor", "#00ff00"}}}});
  const auto& runs = *overlay->lyric.attributedStringValue();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "la ");
  EXPECT_EQ(runs[0].color, Color::sRGB(0, 1, 0));
  EXPECT_EQ(runs[1].color, Color::white().withAlpha(0.32));
  EXPECT_EQ(runs[0].font, overlay->lyric.font);
  // The next pass shows the plain line again.
  send({{"preview", true}, {"visible", true}, {"line", "la la"}});
  // setStringValue in fillContent discards the earlier runs, and this state has no words to set
  // new ones.
  EXPECT_FALSE(overlay->lyric.attributedStringValue().has_value());
}

// No words join to "", which equals the empty line, so an empty list of runs is set. The same
// empty array with a line of text sets none.
TEST_F(Content, EmptyWordsOnAnEmptyLineGiveAnEmptyHighlightedText) {
  send({{"preview", true}, {"visible", true}, {"line", ""}, {"highlightWords", json::array()}});
  ASSERT_TRUE(overlay->lyric.attributedStringValue().has_value());
  EXPECT_TRUE(overlay->lyric.attributedStringValue()->empty());
  EXPECT_TRUE(overlay->lyric.isHidden());
}

TEST_F(Content, ArtworkIsDecodedOncePerChange) {
  send({{"preview", true}, {"visible", true}, {"artwork", kPng}});
  Image first = overlay->art.image;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 1);
  send({{"preview", true}, {"visible", true}, {"artwork", kPng}});
  // takeArtwork returns early when neither the text nor the blur radius has changed, so the
  // picture object itself is kept.
  EXPECT_EQ(overlay->art.image, first);  // the same decoded image, not a new one
  send({{"preview", true}, {"visible", true}, {"artwork", ""}});
  EXPECT_FALSE(overlay->art.image);
  EXPECT_EQ(overlay->artwork, "");
}

TEST_F(Content, ArtworkThatDoesNotDecodeGivesNoImage) {
  // In turn: a data URL prefix, a line break inside the Base64 text, a text without its last four
  // characters, and well-formed Base64 that holds no picture.
  const std::string cases[] = {"data:image/png;base64," + kPng, kPng.substr(0, 40) + "\n" + kPng.substr(40),
                               kPng.substr(0, kPng.size() - 4), "AAAA"};
  for (const auto& text : cases) {
    // Each round starts from a picture that decodes, so the missing image afterwards comes from
    // the bad text and not from an empty start.
    send({{"preview", true}, {"visible", true}, {"artwork", kPng}});
    ASSERT_TRUE(overlay->art.image);
    send({{"preview", true}, {"visible", true}, {"artwork", text}});
    EXPECT_FALSE(overlay->art.image) << text;
    // The failed text is remembered as the current artwork, which keeps later passes from decoding
    // it again.
    EXPECT_EQ(overlay->artwork, text);
  }
}

// Work handed to the worker, done when the test says so, its ending then run as the main loop would.
class HeldWork : public BackgroundWork {
 public:
  void submit(Work work) override { waiting.push_back(std::move(work)); }
  // Runs both halves of a job: the call does the worker's part and returns the ending meant for
  // the main loop, which may be empty. Jobs stay in the list afterwards, so an index is the order
  // of submission throughout a test.
  void finish(std::size_t index) {
    auto done = waiting.at(index)();
    if (done) done();
  }
  std::vector<Work> waiting;
};

TEST_F(Content, ArtworkIsDecodedOffThePassAndTheNewestWins) {
  auto held = std::make_unique<HeldWork>();
  // Taken before the pointer is moved; the overlay then owns the object, and the reference stays
  // good as long as the overlay keeps this worker.
  HeldWork& work = *held;
  overlay->background = std::move(held);
  const json other = pngOf2x1();
  // An artwork that gives no picture where there was none changes nothing: no pass of its own.
  send({{"preview", true}, {"visible", true}, {"artwork", "AAAA"}});
  // Each showing pass orders the panel to the front once, so this counter tells how many passes
  // were drawn.
  int passesBefore = presenter.ordersFront;
  work.finish(0);
  EXPECT_EQ(presenter.ordersFront, passesBefore);

  send({{"preview", true}, {"visible", true}, {"artwork", kPng}});
  ASSERT_EQ(work.waiting.size(), 2u);
  EXPECT_FALSE(overlay->art.image);  // nothing yet: the pass did not wait
  passesBefore = presenter.ordersFront;
  work.finish(1);
  ASSERT_TRUE(overlay->art.image);
  EXPECT_EQ(overlay->art.image->width, 1);
  // The job's ending calls render, which reaches takeArtwork again; text and radius are already
  // recorded, so that pass submits no further job.
  EXPECT_EQ(presenter.ordersFront, passesBefore + 1);  // the new picture is drawn at once

  // Two changes before either is done: the previous picture stays meanwhile, and only the
  // newest one is taken, whichever finishes first.
  const Image first = overlay->art.image;
  send({{"preview", true}, {"visible", true}, {"artwork", "AAAB"}});
  send({{"preview", true}, {"visible", true}, {"artwork", other}});
  EXPECT_EQ(overlay->art.image, first);
  // Jobs 0 and 1 are done, so "AAAB" is job 2 and the 2 x 1 picture is job 3; the newer one
  // finishes first.
  work.finish(3);
  ASSERT_TRUE(overlay->art.image);
  EXPECT_EQ(overlay->art.image->width, 2);
  // "AAAB" gives no picture, so if this result were taken the image would vanish. It is dropped
  // because its text no longer equals the overlay's artwork.
  work.finish(2);  // the older one, late: dropped
  ASSERT_TRUE(overlay->art.image);
  EXPECT_EQ(overlay->art.image->width, 2);
  // The theme keys its picture by the artwork it shows, so it repaints when the picture comes.
  EXPECT_EQ(overlay->artworkShown, other.get<std::string>());
}

// The artwork's colours are sampled with its decoding, on the worker: a pass before the work is
// done keeps the default colours, and the one the work asks for uses the artwork's.
TEST_F(Content, ArtworkColoursArriveWithThePicture) {
  auto held = std::make_unique<HeldWork>();
  HeldWork& work = *held;
  overlay->background = std::move(held);
  const auto bytes = decodeBase64(kPng);
  ASSERT_TRUE(bytes);
  // The expected colour is computed here with the same sampling function the theme's artwork goes
  // through, so no colour value is written into the test.
  const auto average = averageArtworkColor(*decodeImage(*bytes));
  ASSERT_TRUE(average);

  send({{"preview", true}, {"visible", true}, {"artwork", kPng}, {"appearance", {{"background", "colours"}}}});
  ASSERT_TRUE(overlay->theme);
  // A reference to the layer's own field, not a copy: the checks after finish() see the colours
  // the new pass has set.
  const auto& colors = overlay->theme->gradientLayer().colors;
  ASSERT_TRUE(colors);
  EXPECT_EQ(colors->size(), 3u);  // the default stops meanwhile
  work.finish(0);
  ASSERT_TRUE(colors);
  ASSERT_EQ(colors->size(), 2u);
  // The first stop is the average darkened to 65 percent: a component of 0.8 becomes 0.52.
  EXPECT_EQ(colors->front(), Color::sRGB(0.65 * average->red, 0.65 * average->green, 0.65 * average->blue));
}

// A 64 x 64 PNG, left half red and right half blue, as an artwork text.
std::string twoColourPng() {
  // Two colours are needed because blurring a plain picture gives the same pixels at any radius,
  // and the blur test compares two radii.
  Bitmap bitmap(64, 64);
  for (int y = 0; y < 64; ++y) {
    // Pixels are ARGB with alpha in the top byte; x = 31 is the last red column and x = 32 the
    // first blue one.
    for (int x = 0; x < 64; ++x) bitmap.at(x, y) = x < 32 ? 0xFFFF0000u : 0xFF0000FFu;
  }
  const std::string path = testing::TempDir() + "/two_colour.png";
  // EXPECT and not ASSERT, since a fatal assertion can stand only in a function that returns void.
  EXPECT_TRUE(writePng(bitmap, path));
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::remove(path.c_str());
  return encodeBase64(bytes);
}

// The art background's picture is blurred on the worker with the artwork. A new radius blurs the
// picture shown again there, without decoding it again, and the previous blurred picture stays
// meanwhile; a result for a radius that is no longer the state's is dropped.
TEST_F(Content, ArtBlurIsMadeOnTheWorkerAndANewRadiusKeepsThePreviousMeanwhile) {
  auto held = std::make_unique<HeldWork>();
  HeldWork& work = *held;
  overlay->background = std::move(held);
  const std::string png = twoColourPng();
  // The artwork text is the same for every radius, so from the second state on just the radius
  // changes.
  auto art = [&](double radius) {
    return json{{"preview", true},
                {"visible", true},
                {"artwork", png},
                {"appearance", {{"background", "art"}, {"backgroundBlur", radius}}}};
  };
  // Blurs the picture shown now, which is also what the worker starts from, so the pixels can be
  // compared exactly.
  auto blurred = [&](double radius) { return blurredArtPicture(overlay->art.image, radius)->pixels; };

  send(art(520));
  ASSERT_TRUE(overlay->theme);
  const Layer& picture = overlay->theme->pictureLayer();
  EXPECT_FALSE(picture.contents);  // nothing until the worker is done
  work.finish(0);
  ASSERT_TRUE(picture.contents);
  EXPECT_EQ(picture.contents->pixels, blurred(520));
  // The picture arrives already blurred, so the layer must not blur it a second time.
  EXPECT_EQ(picture.contentsBlur, 0);
  const Image first = picture.contents;
  const Image decoded = overlay->art.image;

  // These become jobs 1 and 2. Both start from the picture already shown, as its text is
  // unchanged, and the state's radius is 260 once both are sent.
  send(art(130));
  send(art(260));
  ASSERT_EQ(work.waiting.size(), 3u);
  EXPECT_EQ(picture.contents, first);
  work.finish(1);  // 130: no longer the state's radius
  EXPECT_EQ(picture.contents, first);
  work.finish(2);
  ASSERT_TRUE(picture.contents);
  EXPECT_EQ(picture.contents->pixels, blurred(260));
  EXPECT_NE(picture.contents->pixels, first->pixels);
  // Compared by identity: a second decoding would have made a new image object even with equal
  // pixels.
  EXPECT_EQ(overlay->art.image, decoded);  // blurred again, not decoded again
}

TEST_F(Content, GlassBorderFollowsTheForeground) {
  send({{"preview", true}, {"visible", true}});
  EXPECT_EQ(overlay->glass.layer()->borderWidth, 1.25);
  EXPECT_EQ(overlay->glass.layer()->borderColor, Color::white().withAlpha(0.14));
  send({{"preview", true},
        {"visible", true},
        {"appearance", {{"background", "solid"}, {"backgroundColor", "#ffffff"}}}});
  // A white background makes the theme choose a foreground other than white, and that choice
  // selects the fainter alpha of 0.08 over 0.14. The exact colour is left to the theme, so it is
  // read from there.
  EXPECT_EQ(overlay->glass.layer()->borderColor, overlay->theme->foreground().withAlpha(0.08));
  EXPECT_NE(overlay->theme->foreground(), Color::white());
}

}  // namespace
}  // namespace gp
