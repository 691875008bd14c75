/*
 * Checks the property conversions without a bus: each case writes a player's properties as
 * GVariant text, parses them and inspects the resulting Value. The info tests go through infoFrom,
 * which also supplies a fixed reading time, while the client test calls clientFromProperties
 * directly because it needs names and a process id. Missing or unusable properties are expected to
 * show up as none, not as empty texts or zeros, except for the playback rate.
 */
#include "info.h"

#include <gtest/gtest.h>

namespace tunewhisk::mpris {
namespace {

// The half second shows that the timestamp keeps its fraction.
constexpr double now = 1'700'000'000.5;

// Parses GVariant text; the tests own the result.
GVariant* parse(const char* text) {
  GError* error = nullptr;
  GVariant* variant = g_variant_parse(nullptr, text, nullptr, nullptr, &error);
  EXPECT_EQ(error, nullptr) << (error ? error->message : "");
  if (error != nullptr) g_error_free(error);
  return variant;
}

// The properties are released before the info is returned, so the checks also rely on the info
// holding its own copies.
Value infoFrom(const char* text) {
  GVariant* properties = parse(text);
  Value info = infoFromProperties(properties, now);
  g_variant_unref(properties);
  return info;
}

// Both a URL and a track id are present, and the URL must win. Times go in as microseconds:
// 215500000 becomes 215.5 seconds.
TEST(MprisInfo, MapsAPlayingPlayer) {
  Value info = infoFrom(
      "{'PlaybackStatus': <'Playing'>, 'Rate': <1.5>, 'Position': <int64 2500000>,"
      " 'Metadata': <{'xesam:title': <'Song'>, 'xesam:artist': <['A', 'B']>,"
      " 'xesam:album': <'Album'>, 'xesam:url': <'file:///a.ogg'>,"
      " 'mpris:trackid': <objectpath '/0'>, 'mpris:length': <int64 215500000>}>}");
  EXPECT_EQ(*info[infoKey::title].text(), "Song");
  EXPECT_EQ(*info[infoKey::artist].text(), "A, B");
  EXPECT_EQ(*info[infoKey::album].text(), "Album");
  EXPECT_EQ(*info[infoKey::contentItemIdentifier].text(), "file:///a.ogg");
  EXPECT_DOUBLE_EQ(*info[infoKey::duration].number(), 215.5);
  EXPECT_DOUBLE_EQ(*info[infoKey::elapsedTime].number(), 2.5);
  EXPECT_DOUBLE_EQ(*info[infoKey::playbackRate].number(), 1.5);
  EXPECT_DOUBLE_EQ(info[infoKey::timestamp].date()->secondsSince1970, now);
}

// A missing rate means normal speed, but a rate of the wrong type means 0, even the text '1.0' or
// a boolean. An integer rate is accepted as a number.
TEST(MprisInfo, RateIsZeroUnlessPlayingAtANumericRate) {
  const struct {
    const char* properties;
    double rate;
  } cases[] = {
      {"{'PlaybackStatus': <'Paused'>, 'Rate': <1.0>}", 0},
      {"{'PlaybackStatus': <'Stopped'>, 'Rate': <1.0>}", 0},
      {"{'Rate': <1.0>}", 0},
      {"{'PlaybackStatus': <'Playing'>}", 1},
      {"{'PlaybackStatus': <'Playing'>, 'Rate': <0.5>}", 0.5},
      {"{'PlaybackStatus': <'Playing'>, 'Rate': <int32 2>}", 2},
      {"{'PlaybackStatus': <'Playing'>, 'Rate': <'1.0'>}", 0},
      {"{'PlaybackStatus': <'Playing'>, 'Rate': <true>}", 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(*infoFrom(c.properties)[infoKey::playbackRate].number(), c.rate) << c.properties;
  }
}

// A plain string serves as artist, and unsigned or floating-point times are converted. The numeric
// album is dropped, and the empty URL gives way to the track id.
TEST(MprisInfo, ToleratesLooselyTypedMetadata) {
  Value info = infoFrom(
      "{'Position': <uint64 1000000>, 'Metadata': <{'xesam:title': <'T'>,"
      " 'xesam:artist': <'Solo'>, 'xesam:album': <5>, 'xesam:url': <''>,"
      " 'mpris:trackid': <objectpath '/track/7'>, 'mpris:length': <3.0e6>}>}");
  EXPECT_EQ(*info[infoKey::artist].text(), "Solo");
  EXPECT_TRUE(info[infoKey::album].isNone());
  EXPECT_EQ(*info[infoKey::contentItemIdentifier].text(), "/track/7");
  EXPECT_DOUBLE_EQ(*info[infoKey::duration].number(), 3);
  EXPECT_DOUBLE_EQ(*info[infoKey::elapsedTime].number(), 1);
}

TEST(MprisInfo, NoMetadataGivesNoTexts) {
  // The type annotation is needed because an empty dictionary has no entries to infer its type
  // from.
  Value info = infoFrom("@a{sv} {}");
  EXPECT_TRUE(info[infoKey::title].isNone());
  EXPECT_TRUE(info[infoKey::elapsedTime].isNone());
  ASSERT_NE(info.dictionary(), nullptr);
}

TEST(MprisClient, BundleFromDesktopEntryElseNameSuffixAndTheProcess) {
  GVariant* full = parse("{'DesktopEntry': <'vlc'>, 'Identity': <'VLC media player'>}");
  // The blank entry has an empty text and a wrongly typed Identity, two different ways of being
  // unusable.
  GVariant* blank = parse("{'DesktopEntry': <''>, 'Identity': <3>}");
  Value named = clientFromProperties("org.mpris.MediaPlayer2.vlc.instance7", ":1.4", full, 1234);
  Value fallback = clientFromProperties("org.mpris.MediaPlayer2.mpv.instance9", ":1.5", blank);
  Value unread = clientFromProperties("org.mpris.MediaPlayer2.mpv", ":1.6", nullptr);
  g_variant_unref(full);
  g_variant_unref(blank);

  EXPECT_EQ(*named["bundleIdentifier"].text(), "vlc");
  EXPECT_EQ(*named["displayName"].text(), "VLC media player");
  EXPECT_EQ(*named["owner"].text(), ":1.4");
  // Asserted, not just expected, because the next line dereferences the pointer.
  ASSERT_NE(named["processIdentifier"].number(), nullptr);
  EXPECT_EQ(*named["processIdentifier"].number(), 1234);
  EXPECT_TRUE(fallback["processIdentifier"].isNone()) << "no process known";
  EXPECT_EQ(*fallback["bundleIdentifier"].text(), "mpv.instance9");
  EXPECT_TRUE(fallback["displayName"].isNone());
  EXPECT_EQ(*unread["bundleIdentifier"].text(), "mpv");
}

}  // namespace
}  // namespace tunewhisk::mpris
