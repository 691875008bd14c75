/*
 * Checks, on real files in temporary folders, how lyrics and cover images are found for a track
 * and which candidate wins. The look-up tests write files, run the local sources through lookUp()
 * and read the result: the lyrics found, their sourceKey, the steps tried and the folders to
 * watch. FolderIndex, the name helpers and findArtwork() are called directly. Where a test writes
 * several files the order matters, because later expectations rest on what earlier steps left on
 * disk.
 */
#include <gtest/gtest.h>

#include "lyrics/artwork_lookup.h"
#include "lyrics/lyrics_lookup.h"
#include "lyrics/lyrics_names.h"

#include <algorithm>
#include "temp_dir_fixture.h"

namespace gp::host {
namespace {

// A look-up over the local sources, with `home` as the home folder.
LookupResult lookUp(const Track& track, const TempDir& home, const std::string& folder = "") {
  // A new LyricsLookup for each call, so nothing learnt by an earlier look-up can answer for files
  // written since.
  LyricsLookup lookup;
  // The temporary home is passed in, which keeps the user's own ~/.lyrics out of the tests; a "~/"
  // in `folder` means this home too.
  addLocalSources(lookup, folder, home.path());
  return lookup.find(track);
}

// The text of the first line, or "(none)" so that a failed look-up shows up as a plain mismatch.
// Found lyrics need at least one line: at(0) throws otherwise.
std::string firstLine(const LookupResult& result) {
  return result.found ? result.found->lyrics.lines.at(0).text : std::string("(none)");
}

TEST(LyricsLookup, NamesAsPeopleWriteThem) {
  struct Case {
    const char* name;
    Track track;       // url relative to the home folder
    std::string file;  // written with one timed line, relative to the home folder
    bool found;
  };
  // The cases with false guard the other side: matching may forgive spelling, but must not take
  // Song2 for Song, nor another artist's file because the title is the same.
  const Case cases[] = {
      {"NAME.lrc beside the file, extension in capitals", {"p", "T", "A", "music/Song.flac"}, "music/Song.LRC", true},
      {"NAME.lrc, extension in mixed case", {"p", "T", "A", "music/Song.flac"}, "music/Song.Lrc", true},
      {"ARTIST - TITLE.lrc beside the file", {"p", "Title", "Artist", "music/x.ogg"}, "music/Artist - Title.lrc", true},
      {"TITLE.lrc beside the file", {"p", "Title", "Artist", "music/x.ogg"}, "music/title.lrc", true},
      {"another stem beside the file is not it", {"p", "T", "A", "music/Song.flac"}, "music/Song2.lrc", false},
      {"lower case in the lyrics folder", {"p", "Title", "Artist", ""}, ".lyrics/artist - title.lrc", true},
      {"full case folding: ß and SS, final sigma",
       {"p", "Straße", "ΣΙΣΥΦΟΣ", ""},
       ".lyrics/σισυφος - STRASSE.lrc",
       true},
      {"decomposed accents (a name written on macOS)",
       {"p", "Halo", "Beyonc\xC3\xA9", ""},
       ".lyrics/Beyonce\xCC\x81 - Halo.lrc",
       true},
      {"'/' replaced by '_'", {"p", "Back in Black", "AC/DC", ""}, ".lyrics/AC_DC - Back in Black.lrc", true},
      {"'/' dropped", {"p", "Back in Black", "AC/DC", ""}, ".lyrics/ACDC - Back in Black.lrc", true},
      {"'?' and ':' replaced", {"p", "Who: Are You?", "The Who", ""}, ".lyrics/The Who - Who_ Are You_.lrc", true},
      {"the characters kept where the file system allows",
       {"p", "Who Are You_", "The Who", ""},
       ".lyrics/The Who - Who Are You?.lrc",
       true},
      {"several artists: \"B, C\" finds \"B;C\"", {"p", "T", "B, C", ""}, ".lyrics/B;C - T.lrc", true},
      {"several artists: \"B,C\" finds \"B & C\"", {"p", "T", "B,C", ""}, ".lyrics/B & C - T.lrc", true},
      {"several artists: \"B C\" finds \"B, C\"", {"p", "T", "B C", ""}, ".lyrics/B, C - T.lrc", true},
      {"several artists: the first alone", {"p", "T", "B; C", ""}, ".lyrics/B - T.lrc", true},
      {"several artists: featuring", {"p", "T", "B feat. C", ""}, ".lyrics/b - t.lrc", true},
      {"TITLE.lrc in the lyrics folder", {"p", "Title", "Artist", ""}, ".lyrics/Title.lrc", true},
      {"another artist is not it", {"p", "Title", "Artist", ""}, ".lyrics/Other - Title.lrc", false},
      {"the configured folder", {"p", "Title", "Artist", ""}, "my lyrics/ARTIST - TITLE.lrc", true},
  };
  for (const auto& c : cases) {
    // A fresh home for each case, otherwise a file left by one case could satisfy the next.
    TempDir home;
    Track track = c.track;
    // An empty url stays empty, so such a track has no place beside a file and its lyrics can come
    // only from the folders.
    if (!track.url.empty()) track.url = "file://" + home.path(track.url);
    // Only the lyrics file is written. The audio file need not exist, since its path alone gives
    // the folder and the stem to look for.
    home.write(c.file, "[00:01.00]found");
    // The folder is given with "~" and a closing slash on purpose: the key expected below has the
    // home expanded and no doubled slash.
    LookupResult result = lookUp(track, home, "~/my lyrics/");
    EXPECT_EQ(result.found.has_value(), c.found) << c.name;
    if (c.found && result.found) {
      // The key is the path as the file is really spelled on disk, not as the name was built from
      // the track: "Song.LRC" stays "Song.LRC".
      EXPECT_EQ(result.found->sourceKey, home.path(c.file)) << c.name;
    }
  }
}

TEST(LyricsLookup, FirstUsableFileWinsAndEveryPlaceSaysWhy) {
  TempDir home;
  Track track{"mpv", "Song", "Band", "file://" + home.path("music/song.ogg")};
  // Nothing is on disk yet, so the search runs through to its end and the steps show the whole
  // order in one list.
  LookupResult none = lookUp(track, home, "~/nowhere");
  EXPECT_FALSE(none.found);
  std::vector<std::string> places;
  for (const auto& step : none.steps) places.push_back(step.place + ": " + step.outcome);
  // The order the README gives: beside the file, its tags, the configured folder, ~/.lyrics.
  EXPECT_EQ(places, (std::vector<std::string>{
                        home.path("music") + ": no such folder",
                        "tags of " + home.path("music/song.ogg") + ": not a readable file",
                        home.path("nowhere") + ": no such folder",
                        home.path(".lyrics") + ": no such folder",
                    }));

  home.write(".lyrics/Band - Song.lrc", "[00:01.00]From the lyrics folder");
  EXPECT_EQ(firstLine(lookUp(track, home)), "From the lyrics folder");

  // Beside the file comes first; a file without a timed line does not count, and says so.
  home.write("music/song.lrc", "just some words, no times");
  LookupResult plain = lookUp(track, home);
  EXPECT_EQ(firstLine(plain), "From the lyrics folder");
  // Once a file matches, the step names that file; before, when the folder was missing, it named
  // the folder.
  EXPECT_EQ(plain.steps.front().place, home.path("music/song.lrc"));
  EXPECT_NE(plain.steps.front().outcome.find("not LRC"), std::string::npos) << plain.steps.front().outcome;
  // The search stops at the lyrics it uses, so the used step is the last one.
  EXPECT_TRUE(plain.steps.back().used);

  // Not UTF-8: read in the encoding it was written in (here Windows-1252).
  home.write("music/song.lrc", "[00:01.00]Beyonc\xe9 beside the file");
  // The single byte E9 is é in Windows-1252 and comes back as the two UTF-8 bytes C3 A9.
  EXPECT_EQ(firstLine(lookUp(track, home)), "Beyonc\xC3\xA9 beside the file");

  // Undecodable, and larger than the limit: passed over, with the reason.
  home.write("music/song.lrc", "\xFF\xFE[\x00");
  LookupResult undecodable = lookUp(track, home);
  EXPECT_EQ(firstLine(undecodable), "From the lyrics folder");
  // rfind(..., 0) == 0 tests for a prefix, so the detail after "encoding:" may change freely.
  EXPECT_EQ(undecodable.steps.front().outcome.rfind("encoding:", 0), 0u) << undecodable.steps.front().outcome;
  // The timed line is valid and the 10 bytes of its time tag push the file over kMaxLrcBytes, so
  // size is the one reason to refuse it.
  home.write("music/song.lrc", "[00:01.00]" + std::string(kMaxLrcBytes, 'x'));
  LookupResult large = lookUp(track, home);
  EXPECT_EQ(firstLine(large), "From the lyrics folder");
  EXPECT_EQ(large.steps.front().outcome.rfind("too large", 0), 0u) << large.steps.front().outcome;

  // The folders looked in are watched for lyrics that arrive later.
  EXPECT_NE(std::find(large.watched.begin(), large.watched.end(), home.path("music")), large.watched.end());
  EXPECT_NE(std::find(large.watched.begin(), large.watched.end(), home.path(".lyrics")), large.watched.end());
}

TEST(LyricsLookup, AFolderListedAgainOnlyWhenItChanges) {
  TempDir dir;
  // One index serves the whole test, so each find() after a write has an earlier listing of the
  // folder to get past.
  FolderIndex index;
  std::string path;
  // A folder that exists but lacks the name is NoFile; a folder that does not exist is NoFolder,
  // as the last check shows.
  EXPECT_EQ(index.find(dir.path(), "A - T.lrc", path), FolderIndex::Status::NoFile);
  dir.write("a - t.lrc", "x");
  // A new file changes the folder's time: it is found at once.
  EXPECT_EQ(index.find(dir.path(), "A - T.lrc", path), FolderIndex::Status::Found);
  EXPECT_EQ(path, dir.path("a - t.lrc"));
  // The exact name wins over one that only compares equal.
  dir.write("A - T.lrc", "x");
  // Both spellings are now in the folder, and the result must move from the one found before to
  // the exact one.
  EXPECT_EQ(index.find(dir.path(), "A - T.lrc", path), FolderIndex::Status::Found);
  EXPECT_EQ(path, dir.path("A - T.lrc"));
  EXPECT_EQ(index.find(dir.path("missing"), "A - T.lrc", path), FolderIndex::Status::NoFolder);
}

// The separators are dropped along with the spaces around them, and the order of the artists is
// kept, which matters because the first one is also tried alone.
TEST(LyricsNames, SeveralArtistsSplit) {
  EXPECT_EQ(splitArtists("B, C"), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(splitArtists("B;C & D"), (std::vector<std::string>{"B", "C", "D"}));
  EXPECT_EQ(splitArtists("B feat. C"), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(splitArtists("Simon & Garfunkel"), (std::vector<std::string>{"Simon", "Garfunkel"}));
  EXPECT_EQ(splitArtists("Solo"), (std::vector<std::string>{"Solo"}));
  // From the most to the least specific: the artists as written, the first artist, then the title
  // by itself. A band whose name holds a separator is therefore still looked for under its full
  // name first.
  EXPECT_EQ(lyricsFileNames({"p", "T", "B, C", ""}), (std::vector<std::string>{"B, C - T.lrc", "B - T.lrc", "T.lrc"}));
  // Without an artist just the title is left, not a name that starts with " - ".
  EXPECT_EQ(lyricsFileNames({"p", "T", "", ""}), (std::vector<std::string>{"T.lrc"}));
}

// The result is the image's bytes in Base64, so the three letters "png" give "cG5n". The contents
// are not checked to be an image, which lets short text stand for one here.
TEST(ArtworkLookup, FirstImageBesideTheFileThatFits) {
  TempDir dir;
  std::string song = dir.path("album/song.ogg");
  // Neither a folder that does not exist nor an empty path is an error; both give an empty string.
  EXPECT_EQ(findArtwork(song), "");
  EXPECT_EQ(findArtwork(""), "");

  dir.write("album/cover.png", "png");
  EXPECT_EQ(findArtwork(song), "cG5n");
  dir.write("album/folder.jpg", "jpg");
  // folder.jpg is preferred to cover.png although cover.png was there first, so the name decides
  // and not the age.
  EXPECT_EQ(findArtwork(song), "anBn");
  // One byte over the limit. The file is passed over and the search goes on to folder.jpg, instead
  // of ending with no picture.
  dir.write("album/cover.jpg", std::string(kMaxArtworkBytes + 1, 'x'));
  EXPECT_EQ(findArtwork(song), "anBn");
  dir.write("album/cover.jpg", "abc");
  EXPECT_EQ(findArtwork(song), "YWJj");
}

}  // namespace
}  // namespace gp::host
