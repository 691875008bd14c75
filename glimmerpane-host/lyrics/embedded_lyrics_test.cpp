/*
 * Checks the embedded lyrics reader against tagged files made by a Python script, and its limits
 * and LRC conversion against data built in place. The fixture shares one temporary folder across
 * its suite and its tests only read from it; a test that writes files uses a TempDir of its own.
 */
#include "lyrics/embedded_lyrics.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "lyrics/lyrics_lookup.h"
#include "temp_dir_fixture.h"

namespace gp::host {
namespace {

// Files tagged by mutagen, the way taggers store lyrics; made once for the suite.
class EmbeddedLyrics : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // GP_TAG_FIXTURES has to be a string literal, since it is joined to its neighbours at compile
    // time. The single quotes keep a folder path with spaces in one piece.
    std::string command = "/usr/bin/python3 " GP_TAG_FIXTURES " '" + dir_->path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string path(const std::string& name) { return dir_->path(name); }
  static TempDir* dir_;
};
TempDir* EmbeddedLyrics::dir_ = nullptr;

std::vector<std::string> lineTexts(const Lyrics& lyrics) {
  std::vector<std::string> texts;
  for (const auto& line : lyrics.lines) texts.push_back(line.text);
  return texts;
}

TEST_F(EmbeddedLyrics, EachTagKind) {
  const std::vector<std::string> lrc{"Embedded first line", "Embedded second line"};
  struct Case {
    const char* file;
    std::vector<std::string> lines;  // empty: none found
    const char* outcome;             // how the step begins
  };
  const Case cases[] = {
      {"lyrics.flac", lrc, "LYRICS, 2 timed lines"},
      {"unsynced.flac", lrc, "UNSYNCEDLYRICS, 2 timed lines"},
      {"lyrics.ogg", lrc, "LYRICS, 2 timed lines"},
      {"lyrics.m4a", lrc, "LYRICS, 2 timed lines"},
      {"uslt.mp3", lrc, "LYRICS, 2 timed lines"},
      // The SYLT comes before the USLT beside it.
      {"sylt.mp3", {"Synced words", "Second line"}, "ID3v2 SYLT, 2 timed lines"},
      {"plain.flac", {}, "LYRICS not LRC"},
      {"missing.flac", {}, "not a readable file"},
  };
  for (const auto& c : cases) {
    std::string outcome;
    auto lyrics = readEmbeddedLyrics(path(c.file), outcome);
    EXPECT_EQ(lyrics ? lineTexts(*lyrics) : std::vector<std::string>{}, c.lines) << c.file;
    // Only the beginning is compared, because the outcome may go on after the part that matters
    // here.
    EXPECT_EQ(outcome.rfind(c.outcome, 0), 0u) << c.file << ": " << outcome;
  }
}

TEST_F(EmbeddedLyrics, SyltWordsKeepTheirTimes) {
  std::string outcome;
  auto lyrics = readEmbeddedLyrics(path("sylt.mp3"), outcome);
  ASSERT_TRUE(lyrics);
  const auto& first = lyrics->lines.at(0);
  EXPECT_TRUE(first.wordTimed);
  ASSERT_EQ(first.words.size(), 2u);
  // The first word must start with its line at 1000 ms, which rests on the word tag that
  // lrcFromSyncedText writes right after the line tag.
  EXPECT_EQ(first.words[0].startMs, 1000);
  EXPECT_EQ(first.words[1].startMs, 1500);
  EXPECT_EQ(lyrics->lines.at(1).startMs, 3000);
}

TEST_F(EmbeddedLyrics, ComeAfterAFileBesideAndBeforeTheLyricsFolders) {
  TempDir home;
  std::string song = home.write("music/Song.flac", dir_->read("lyrics.flac"));
  // Both the tagged song and the lyrics folder's file exist before the first lookup, so its result
  // shows which of them wins.
  home.write(".lyrics/A - T.lrc", "[00:01.00]From the lyrics folder");
  LyricsLookup lookup;
  addLocalSources(lookup, "", home.path());
  Track track{"p", "T", "A", "file://" + song};
  LookupResult tagged = lookup.find(track);
  ASSERT_TRUE(tagged.found);
  EXPECT_EQ(tagged.found->sourceKey, "tags:" + song);

  // The same lookup object is used again, so this also covers a file that appears after the folder
  // was first searched.
  home.write("music/Song.lrc", "[00:01.00]Beside the file");
  LookupResult beside = lookup.find(track);
  ASSERT_TRUE(beside.found);
  EXPECT_EQ(beside.found->lyrics.lines.at(0).text, "Beside the file");

  // A stream is never opened for tags.
  LookupResult stream = lookup.find({"p", "T", "A", "https://example.com/Song.flac"});
  ASSERT_TRUE(stream.found);
  // The URL ends in .flac like the song, yet the result is the lyrics folder's file, known by its
  // bare path without the "tags:" prefix.
  EXPECT_EQ(stream.found->sourceKey, home.path(".lyrics/A - T.lrc"));
}

TEST(EmbeddedLyricsBounds, OversizedTagsAreNotRead) {
  TempDir dir;
  // An ID3v2 header announcing a tag of 256 MB (the largest size its 28 bits give).
  std::string header("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10);
  std::string outcome;
  // The file itself holds just 4106 bytes, so the refusal must come from the announced size of 10
  // + 268435455 bytes and not from the file's length.
  EXPECT_FALSE(readEmbeddedLyrics(dir.write("huge.mp3", header + std::string(4096, '\0')), outcome));
  EXPECT_EQ(outcome.rfind("tags too large", 0), 0u) << outcome;
  // Noise with an audio extension is refused, not crashed on.
  EXPECT_FALSE(readEmbeddedLyrics(dir.write("noise.flac", std::string(5000, '\x55')), outcome));
  // With no 10 bytes to read, this one is refused before TagLib opens it.
  EXPECT_FALSE(readEmbeddedLyrics(dir.write("empty.mp3", ""), outcome));
}

TEST(EmbeddedLyricsBounds, SyltEntriesToLrc) {
  // Without line breaks no word tags are written, so each entry stays a plain timed line.
  EXPECT_EQ(lrcFromSyncedText({{1000, "One"}, {2500, "Two"}}), "[00:01.000]One\n[00:02.500]Two\n");
  EXPECT_EQ(lrcFromSyncedText({{61000, "A"}, {61500, " b"}, {62000, "\nC"}}),
            "[01:01.000]<01:01.000>A<01:01.500> b\n[01:02.000]<01:02.000>C\n");
}

}  // namespace
}  // namespace gp::host
