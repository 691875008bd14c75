#include <gtest/gtest.h>

#include "lyrics/artwork_lookup.h"
#include "lyrics/lyrics_lookup.h"
#include "temp_dir_fixture.h"

namespace gp::host {
namespace {

TEST(LyricsLookup, CandidatesInOrder) {
  struct Case {
    const char* name;
    Track track;
    std::string folder;
    std::vector<std::string> candidates;
  };
  const Case cases[] = {
      {"beside a local file first, then ~/.lyrics",
       {"mpv", "My Song", "The Band", "file:///music/The%20Band/My%20Song.flac"},
       "",
       {"/music/The Band/My Song.lrc", "/home/u/.lyrics/The Band - My Song.lrc"}},
      {"the configured folder before ~/.lyrics, ~ meaning home",
       {"mpv", "Song", "Band", "file:///m/a.b/song"},
       "~/my lyrics",
       {"/m/a.b/song.lrc", "/home/u/my lyrics/Band - Song.lrc", "/home/u/.lyrics/Band - Song.lrc"}},
      {"no local file: by name only; '/' cannot be in a file name",
       {"x", "AC/DC live", "AC/DC", "https://example.com/stream.mp3"},
       "/srv/lyrics",
       {"/srv/lyrics/AC_DC - AC_DC live.lrc", "/home/u/.lyrics/AC_DC - AC_DC live.lrc"}},
      {"without an artist, the title alone", {"x", "Title", "", ""}, "", {"/home/u/.lyrics/Title.lrc"}},
      {"a hidden file keeps its name",
       {"x", "T", "A", "file:///m/.hidden"},
       "",
       {"/m/.hidden.lrc", "/home/u/.lyrics/A - T.lrc"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lyricsCandidates(c.track, c.folder, "/home/u"), c.candidates) << c.name;
  }
}

TEST(LyricsLookup, FirstUsableFileWins) {
  TempDir home;
  Track track{"mpv", "Song", "Band", "file://" + home.path("music/song.ogg")};
  EXPECT_FALSE(findLyrics(track, "", home.path()));

  home.write(".lyrics/Band - Song.lrc", "[00:01.00]From the lyrics folder");
  EXPECT_EQ(findLyrics(track, "", home.path())->lines.at(0).text, "From the lyrics folder");

  // Beside the file comes first; a file without a timed line does not count.
  home.write("music/song.lrc", "just some words, no times");
  EXPECT_EQ(findLyrics(track, "", home.path())->lines.at(0).text, "From the lyrics folder");
  // Not UTF-8: read in the encoding it was written in (here Windows-1252).
  home.write("music/song.lrc", "[00:01.00]Beyonc\xe9 beside the file");
  EXPECT_EQ(findLyrics(track, "", home.path())->lines.at(0).text, "Beyonc\xC3\xA9 beside the file");

  // Larger than the limit: passed over.
  home.write("music/song.lrc", "[00:01.00]" + std::string(kMaxLrcBytes, 'x'));
  EXPECT_EQ(findLyrics(track, "", home.path())->lines.at(0).text, "From the lyrics folder");
}

TEST(ArtworkLookup, FirstImageBesideTheFileThatFits) {
  TempDir dir;
  std::string song = dir.path("album/song.ogg");
  EXPECT_EQ(findArtwork(song), "");
  EXPECT_EQ(findArtwork(""), "");

  dir.write("album/cover.png", "png");
  EXPECT_EQ(findArtwork(song), "cG5n");
  dir.write("album/folder.jpg", "jpg");
  EXPECT_EQ(findArtwork(song), "anBn");
  dir.write("album/cover.jpg", std::string(kMaxArtworkBytes + 1, 'x'));
  EXPECT_EQ(findArtwork(song), "anBn");
  dir.write("album/cover.jpg", "abc");
  EXPECT_EQ(findArtwork(song), "YWJj");
}

}  // namespace
}  // namespace gp::host
