#include "lyrics/online/online_query.h"

#include <gtest/gtest.h>

namespace gp::host {
namespace {

Track track(std::string title, std::string artist, std::string album, double durationMs) {
  Track t{"mpv", std::move(title), std::move(artist), "file:///private/path/song.flac", std::move(album)};
  t.durationMs = durationMs;
  return t;
}

TEST(OnlineQuery, SendsOnlyTitleArtistAlbumAndWholeSeconds) {
  struct Case {
    const char* name;
    Track track;
    const char* exact;
    const char* search;
  };
  const Case cases[] = {
      {"plain words; the duration rounded to whole seconds", track("Song", "Band", "Album", 215499.9),
       "https://x.org/api/get?track_name=Song&artist_name=Band&album_name=Album&duration=215",
       "https://x.org/api/search?track_name=Song&artist_name=Band"},
      {"half a second rounds up", track("S", "B", "A", 215500),
       "https://x.org/api/get?track_name=S&artist_name=B&album_name=A&duration=216",
       "https://x.org/api/search?track_name=S&artist_name=B"},
      {"characters that would end or change a parameter are escaped",
       track("Rock & Roll = 100% #1?", "AC/DC + Friends", "Live; at home", 60000),
       "https://x.org/api/get?track_name=Rock%20%26%20Roll%20%3D%20100%25%20%231%3F&artist_name=AC%2FDC%20%2B%20Friends"
       "&album_name=Live%3B%20at%20home&duration=60",
       "https://x.org/api/search?track_name=Rock%20%26%20Roll%20%3D%20100%25%20%231%3F"
       "&artist_name=AC%2FDC%20%2B%20Friends"},
      {"UTF-8 as percent-escaped bytes", track("Café", "Björk", "", 1000),
       "https://x.org/api/get?track_name=Caf%C3%A9&artist_name=Bj%C3%B6rk&duration=1",
       "https://x.org/api/search?track_name=Caf%C3%A9&artist_name=Bj%C3%B6rk"},
  };
  for (const auto& c : cases) {
    auto query = onlineQueryFor(c.track);
    ASSERT_TRUE(query) << c.name;
    EXPECT_EQ(exactLookupUrl("https://x.org", *query), c.exact) << c.name;
    EXPECT_EQ(searchUrl("https://x.org", *query), c.search) << c.name;
  }
}

TEST(OnlineQuery, NoQueryWithoutTitleArtistOrLength) {
  EXPECT_FALSE(onlineQueryFor(track("", "Band", "Album", 200000)));
  EXPECT_FALSE(onlineQueryFor(track("Song", "", "Album", 200000)));
  EXPECT_FALSE(onlineQueryFor(track("Song", "Band", "Album", 0)));    // a stream
  EXPECT_FALSE(onlineQueryFor(track("Song", "Band", "Album", 400)));  // rounds to nothing
  EXPECT_FALSE(onlineQueryFor(track("Song", "Band", "Album", 1e300)));
  EXPECT_TRUE(onlineQueryFor(track("Song", "Band", "", 200000)));
}

TEST(OnlineQuery, KeyTellsTracksApartByTitleArtistAndAlbumOnly) {
  OnlineQuery a{"Song", "Band", "Album", 200};
  OnlineQuery longer = a;
  longer.durationS = 203;
  EXPECT_EQ(onlineKey(a), onlineKey(longer));
  // Joined unambiguously: moving text between fields gives another key.
  EXPECT_NE(onlineKey({"a b", "c", "", 1}), onlineKey({"a", "b c", "", 1}));
  EXPECT_NE(onlineKey({"Song", "Band", "Live", 200}), onlineKey(a));
}

TEST(OnlineQuery, ServerMustBeAnHttpAddress) {
  struct Case {
    const char* configured;
    std::optional<std::string> server;
  };
  const Case cases[] = {
      {"https://lrclib.net", "https://lrclib.net"},
      {"https://lrclib.net/", "https://lrclib.net"},
      {"http://127.0.0.1:8080//", "http://127.0.0.1:8080"},
      {"https://mirror.example/lyrics", "https://mirror.example/lyrics"},
      {"ftp://lrclib.net", std::nullopt},
      {"lrclib.net", std::nullopt},
      {"", std::nullopt},
      {"https://", std::nullopt},
      {"https://x.org/?a=b", std::nullopt},
      {"https://user:secret@x.org", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizedServer(c.configured), c.server) << c.configured;
}

}  // namespace
}  // namespace gp::host
