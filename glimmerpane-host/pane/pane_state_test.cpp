/*
 * Checks the state line built for the overlay by parsing it back to JSON. The fixture keeps one
 * track, its media, a configuration and a frame; a test changes these and then asks for the state
 * at a position, which runs the real cue lookup before the line is built. The cases cover which
 * fields appear, what shows without a lyric line, and what gives way at the size limit.
 */
#include "pane/pane_state.h"

#include <gtest/gtest.h>

namespace gp::host {
namespace {

using nlohmann::json;

class PaneStateTest : public testing::Test {
 protected:
  // The state for the track at `positionMs`, with the test's media.
  json stateAt(std::int64_t positionMs, bool previewing = false, bool startPreview = false) {
    // The frame points at the fixture's own members, so a test's changes to them count from the
    // next call.
    frame.track = &track;
    frame.media = &media;
    // Without lyrics the cue of an earlier call stays in the frame.
    if (media.lyrics) frame.cue = cueAt(*media.lyrics, positionMs);
    return parse(buildStateLine(frame, config, previewing, startPreview));
  }

  static json parse(const std::string& line) {
    // Every state parsed here is also held to the size limit and to being a single line, since a
    // line break would split it for the reader.
    EXPECT_LE(line.size(), kMaxStateLineBytes);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    return json::parse(line);
  }

  Track track{"mpv", "Song", "Artist", "file:///m/song.ogg"};
  // The empty line at 5000 ms ends the first one, so positions after it have a cue without text.
  TrackMedia media{parseLrc("[00:01.00]<00:01.00>One <00:01.50>two\n[00:05.00]\n"), "QUJD", {}, 0};
  Config config;
  Frame frame;
};

TEST_F(PaneStateTest, LineWithItsActiveWordsAndTheLookFromTheConfiguration) {
  config.style = "vinyl";
  config.appearance = {{"background", "art"}};
  config.positionX = 0.25;
  config.lockPosition = false;
  config.soundOnUnlock = true;
  config.showTrack = false;
  // At 1200 ms the word from 1000 has begun and the one from 1500 has not.
  json state = stateAt(1200);
  EXPECT_EQ(state, json::parse(R"({
    "visible": true, "preview": false, "line": "One two",
    "highlightWords": [{"text": "One ", "active": true}, {"text": "two", "active": false}],
    "title": "Song", "artist": "Artist", "artwork": "QUJD", "showTrack": false,
    "style": "vinyl", "appearance": {"background": "art"}, "positionX": 0.25, "positionY": 0.15,
    "lockPosition": false, "soundOnUnlock": true})"));
}

TEST_F(PaneStateTest, WhatShowsWithoutALine) {
  config.showTrack = false;
  struct Case {
    const char* name;
    bool hasTrack, hasLyrics, showWithoutLyrics, previewing;
    std::int64_t position;
    bool visible, showTrack;
    const char* line;
    const char* title;  // nullptr: no title key
  };
  // With showTrack configured off, a true here comes from the empty line of a playing track; the
  // sample text of the preview leaves it false.
  const Case cases[] = {
      {"before the first line the track shows", true, true, true, false, 0, true, true, "", "Song"},
      {"a pause shows the track", true, true, true, false, 6000, true, true, "", "Song"},
      {"no lyrics: the track without a line", true, false, true, false, 0, true, true, "", "Song"},
      {"no lyrics, configured to hide", true, false, false, false, 0, false, true, "", "Song"},
      {"nothing playing", false, false, true, false, 0, false, false, "", nullptr},
      {"nothing playing, in preview: a sample", false, false, true, true, 0, true, false, kPreviewLine, kPreviewTitle},
  };
  for (const auto& c : cases) {
    config.showWithoutLyrics = c.showWithoutLyrics;
    if (!c.hasLyrics) media.lyrics.reset();
    // Has neither track nor media: the builder may not touch the media without a track.
    Frame empty;
    if (!c.hasLyrics) frame.cue = {};
    json state =
        c.hasTrack ? stateAt(c.position, c.previewing) : parse(buildStateLine(empty, config, c.previewing, false));
    EXPECT_EQ(state["visible"], c.visible) << c.name;
    EXPECT_EQ(state["showTrack"], c.showTrack) << c.name;
    EXPECT_EQ(state["line"], c.line) << c.name;
    EXPECT_FALSE(state.contains("highlightWords")) << c.name;
    if (c.title) {
      EXPECT_EQ(state["title"], c.title) << c.name;
    } else {
      EXPECT_FALSE(state.contains("title")) << c.name;
    }
    // The cases share the fixture, so lyrics removed for one are put back for the next.
    media.lyrics = parseLrc("[00:01.00]<00:01.00>One <00:01.50>two\n[00:05.00]\n");
  }
}

TEST_F(PaneStateTest, PreviewRequestIsItsOwnFlag) {
  EXPECT_EQ(stateAt(1200, true, false)["preview"], false);
  EXPECT_EQ(stateAt(1200, true, true)["preview"], true);
}

TEST_F(PaneStateTest, ArtworkThatWouldOverfillTheLineIsLeftOut) {
  // Just fits: the line without artwork plus the artwork's key and quotes makes exactly the limit.
  media.artworkBase64.clear();
  // Uses the same position as the later calls, so that only the artwork changes the length.
  Frame withoutArtwork{&track, &media, cueAt(*media.lyrics, 1200), {}};
  std::size_t without = buildStateLine(withoutArtwork, config, false, false).size();
  // The key, comma and quotes take 13 bytes; the closing brace is already counted in the measured
  // line.
  std::size_t room = kMaxStateLineBytes - without - std::string(",\"artwork\":\"\"").size();
  media.artworkBase64 = std::string(room, 'A');
  EXPECT_EQ(stateAt(1200)["artwork"].get<std::string>().size(), room);
  media.artworkBase64 += "AAAA";
  json state = stateAt(1200);
  EXPECT_FALSE(state.contains("artwork"));
  EXPECT_EQ(state["line"], "One two");
}

TEST_F(PaneStateTest, HugeAppearanceIsDroppedBeforeTheLyrics) {
  config.appearance = {{"stops", json::array()}};
  // Each entry takes about 10 bytes with quotes and comma, so the list alone is near 400000, over
  // the limit of 300000.
  for (int i = 0; i < 40000; ++i) config.appearance["stops"].push_back("#abcdef");
  json state = stateAt(1200);
  EXPECT_EQ(state["appearance"], json::object());
  EXPECT_EQ(state["line"], "One two");
  EXPECT_EQ(state["highlightWords"].size(), 2u);
}

TEST_F(PaneStateTest, InvalidUtf8FromTheTrackIsReplaced) {
  // The byte 0xFF never occurs in valid UTF-8; the serialiser writes U+FFFD for it instead of
  // throwing.
  track.title = "Bad \xff title";
  EXPECT_EQ(stateAt(1200)["title"], "Bad \xEF\xBF\xBD title");
}

}  // namespace
}  // namespace gp::host
