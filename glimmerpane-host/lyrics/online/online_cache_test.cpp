/*
 * Runs OnlineCache against real temporary folders. The tests follow one track as its answer
 * changes, check which tracks share a file, and check the file names made from awkward titles.
 * They also plant damaged notes and a folder that cannot be made. Kept lyrics are read back
 * through readLyricsFile, the reader that findCached() uses as well.
 */
#include "lyrics/online/online_cache.h"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "lyrics/lyrics_file.h"
#include "lyrics/lyrics_source.h"
#include "temp_dir_fixture.h"

namespace gp::host {
namespace {

using Kind = OnlineAnswer::Kind;

// readLyricsFile wants a list to report its steps in; the tests need the lyrics alone, so the list
// is dropped.
std::optional<Lyrics> readLrcFile(const std::string& path) {
  std::vector<LookupStep> steps;
  return readLyricsFile(path, steps);
}

std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(OnlineCache, KeepsLyricsAsLrcAndOtherAnswersAsNotes) {
  TempDir dir;
  // These levels do not exist yet, so keep() has to create them.
  OnlineCache cache(dir.path("cache/glimmerpane/lyrics"));
  OnlineQuery query{"Song", "Band", "Album", 200};
  std::string error;
  EXPECT_FALSE(cache.remembered(query));

  ASSERT_TRUE(cache.keep(query, {Kind::NotFound, {}, {}}, 1000, error)) << error;
  auto note = cache.remembered(query);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->kind, Kind::NotFound);
  EXPECT_EQ(note->atS, 1000);
  EXPECT_FALSE(readLrcFile(cache.lyricsPath(query)));

  // Found later: the lyrics replace the note, and read back like any LRC file.
  ASSERT_TRUE(cache.keep(query, {Kind::Synced, "[00:01.00]hello there\n", {}}, 2000, error)) << error;
  EXPECT_FALSE(cache.remembered(query));
  auto lyrics = readLrcFile(cache.lyricsPath(query));
  ASSERT_TRUE(lyrics);
  EXPECT_EQ(lyrics->lines.at(0).text, "hello there");
  // Written whole and renamed into place: nothing else is left in the folder.
  std::string name = std::filesystem::path(cache.lyricsPath(query)).filename();
  EXPECT_EQ(filesIn(cache.folder()), std::set<std::string>{name});
  EXPECT_EQ(name.rfind("Band - Song.", 0), 0u);

  // The first round replaces the lyrics with a note and the next two overwrite that note, so the
  // loop ends with NotFound noted at 3000.
  for (Kind kind : {Kind::Instrumental, Kind::PlainOnly, Kind::NotFound}) {
    ASSERT_TRUE(cache.keep(query, {kind, {}, {}}, 3000, error)) << error;
    ASSERT_TRUE(cache.remembered(query));
    EXPECT_EQ(cache.remembered(query)->kind, kind);
    EXPECT_FALSE(std::filesystem::exists(cache.lyricsPath(query)));
  }
  // A failure is not an answer: nothing is kept.
  ASSERT_TRUE(cache.keep(query, {Kind::Failed, {}, "offline"}, 4000, error));
  // A time of 4000 here would mean that the failure had overwritten the note.
  EXPECT_EQ(cache.remembered(query)->atS, 3000);
}

// The album is part of the key and the duration is not: lengths of 200 s and 205 s share a file,
// while the other album gets its own.
TEST(OnlineCache, OneFilePerTitleArtistAndAlbum) {
  TempDir dir;
  OnlineCache cache(dir.path());
  OnlineQuery a{"Song", "Band", "Album", 200};
  OnlineQuery live{"Song", "Band", "Live", 200};
  OnlineQuery longer{"Song", "Band", "Album", 205};
  EXPECT_NE(cache.lyricsPath(a), cache.lyricsPath(live));
  EXPECT_EQ(cache.lyricsPath(a), cache.lyricsPath(longer));
  std::string error;
  ASSERT_TRUE(cache.keep(a, {Kind::NotFound, {}, {}}, 1, error));
  EXPECT_FALSE(cache.remembered(live));
}

TEST(OnlineCache, NamesAreSafeFileNames) {
  TempDir dir;
  OnlineCache cache(dir.path());
  struct Case {
    const char* name;
    OnlineQuery query;
    std::string prefix;
  };
  std::string longTitle;
  for (int i = 0; i < 60; ++i) longTitle += "é";  // 120 bytes
  // In "../x" the first dot and the slash each become '_', giving "_._x". The first 80 bytes of
  // the long title are 40 whole characters. The stray 0xff becomes U+FFFD, whose bytes are ef bf
  // bd.
  const Case cases[] = {
      {"readable", {"Song", "Band", "", 1}, "Band - Song."},
      {"no folders, no control characters", {"a/b\n", "../x", "", 1}, "_._x - a_b_."},
      {"long names cut at a character boundary", {longTitle, "B", "", 1}, "B - " + longTitle.substr(0, 80) + "."},
      {"invalid UTF-8 repaired", {"bad\xff", "B", "", 1}, "B - bad\xef\xbf\xbd."},
  };
  std::string error;
  for (const auto& c : cases) {
    std::string name = std::filesystem::path(cache.lyricsPath(c.query)).filename();
    EXPECT_EQ(name.rfind(c.prefix, 0), 0u) << c.name << ": " << name;
    // A slash left in the name would put the file into another folder and change its parent.
    EXPECT_EQ(std::filesystem::path(cache.lyricsPath(c.query)).parent_path(), dir.path()) << c.name;
    EXPECT_TRUE(cache.keep(c.query, {Kind::Synced, "[00:01.00]x\n", {}}, 1, error)) << c.name << ": " << error;
  }
}

TEST(OnlineCache, DamagedNotesAreIgnored) {
  TempDir dir;
  OnlineCache cache(dir.path());
  OnlineQuery query{"Song", "Band", "", 200};
  std::string notePath = cache.lyricsPath(query);
  // Swaps the four characters of ".lrc" for ".json", which gives the note's path because both
  // share one base.
  notePath.replace(notePath.size() - 4, 4, ".json");
  // In turn: empty, cut off, not an object, no time, an unknown answer, and a time that is a
  // string.
  const char* notes[] = {
      "", "{", "[]", R"({"answer":"not found"})", R"({"answer":"maybe","at":5})", R"({"answer":"not found","at":"5"})"};
  for (const char* note : notes) {
    std::filesystem::path path(notePath);
    dir.write(path.filename(), note);
    EXPECT_FALSE(cache.remembered(query)) << note;
  }
  // A good note at the same path is accepted, which shows that the refusals above came from the
  // contents and not from a wrong path.
  dir.write(std::filesystem::path(notePath).filename(), R"({"answer":"instrumental","at":5})");
  EXPECT_TRUE(cache.remembered(query));
}

TEST(OnlineCache, UnwritableFolderIsReported) {
  TempDir dir;
  dir.write("file", "x");
  // The parent is a plain file, so making the folder fails whatever the user's permissions are.
  OnlineCache cache(dir.path("file/lyrics"));
  std::string error;
  EXPECT_FALSE(cache.keep({"S", "B", "", 1}, {Kind::NotFound, {}, {}}, 1, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace gp::host
