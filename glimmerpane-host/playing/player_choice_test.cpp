/*
 * Checks the choice among players with a table of small snapshots, and the JSON reading with one
 * mixed snapshot and several malformed texts. The table compares positions in the input rather
 * than records, so two similar players cannot be mistaken for each other.
 */
#include "playing/player_choice.h"

#include <gtest/gtest.h>

namespace gp::host {
namespace {

PlayerRecord player(const std::string& id, const std::string& title, double rate) {
  PlayerRecord record;
  record.track = {id, title, "Artist", "file:///m/" + title + ".ogg"};
  record.rate = rate;
  return record;
}

TEST(PlayerChoice, PlayingFirstElseTheOneThatPlayedLast) {
  const Track mpvSong{"mpv", "Song", "Artist", "file:///m/Song.ogg"};
  struct Case {
    const char* name;
    std::vector<PlayerRecord> players;
    std::optional<Track> followed;
    int chosen;  // index, -1 for none
  };
  const Case cases[] = {
      {"nothing at all", {}, std::nullopt, -1},
      {"the only playing one", {player("vlc", "A", 0), player("mpv", "B", 1)}, std::nullopt, 1},
      {"the first of two playing", {player("vlc", "A", 1), player("mpv", "B", 1)}, std::nullopt, 0},
      {"the followed one among two playing", {player("vlc", "A", 1), player("mpv", "Song", 1)}, mpvSong, 1},
      {"a playing one over the followed one paused", {player("mpv", "Song", 0), player("vlc", "A", 2)}, mpvSong, 1},
      {"the followed one paused when nothing plays", {player("vlc", "A", 0), player("mpv", "Song", 0)}, mpvSong, 1},
      {"the followed player's new track, paused", {player("vlc", "A", 0), player("mpv", "Next", 0)}, mpvSong, 1},
      {"nothing when all are paused and none was followed", {player("vlc", "A", 0)}, std::nullopt, -1},
      {"nothing when the followed player is gone and the rest are paused", {player("vlc", "A", 0)}, mpvSong, -1},
  };
  for (const auto& c : cases) {
    const PlayerRecord* chosen = choosePlayer(c.players, c.followed);
    // The result points into c.players, so its distance from the first element is the index.
    int index = chosen ? static_cast<int>(chosen - c.players.data()) : -1;
    EXPECT_EQ(index, c.chosen) << c.name;
  }
}

TEST(PlayerChoice, ReadsSnapshotRecords) {
  auto players = parseSnapshot(R"([
    {"bundleIdentifier":"mpv","name":"mpv","title":"Song","artist":"A","album":"B","url":"file:///s.ogg",
     "durationMs":300000,"positionMs":1234.5,"rate":1,"updatedAt":1700000000000.25},
    {"bundleIdentifier":"vlc","title":"Untyped","artist":7,"positionMs":"12","rate":-1},
    {"bundleIdentifier":"","title":"no player"},
    {"bundleIdentifier":"x","title":""},
    "not a record", 42, null])");
  // These two assertions end the test on failure, since the lines after them dereference the
  // optional and index both records.
  ASSERT_TRUE(players);
  ASSERT_EQ(players->size(), 2u);
  const PlayerRecord& mpv = (*players)[0];
  EXPECT_EQ(mpv.track, (Track{"mpv", "Song", "A", "file:///s.ogg", "B"}));
  // Compared on its own because Track's equality leaves the length out.
  EXPECT_DOUBLE_EQ(mpv.track.durationMs, 300000);
  EXPECT_DOUBLE_EQ(mpv.positionMs, 1234.5);
  EXPECT_DOUBLE_EQ(mpv.rate, 1);
  EXPECT_DOUBLE_EQ(mpv.updatedAtMs, 1700000000000.25);
  const PlayerRecord& vlc = (*players)[1];
  // The artist 7 is not a string and reads as empty; likewise the position "12" is not a number
  // and reads as 0, and the rate -1 is raised to 0.
  EXPECT_EQ(vlc.track, (Track{"vlc", "Untyped", "", ""}));
  EXPECT_EQ(vlc.positionMs, 0);
  EXPECT_EQ(vlc.rate, 0);

  EXPECT_TRUE(parseSnapshot("[]") && parseSnapshot("[]")->empty());
  // "{}" and "null" are valid JSON but no arrays; the others do not parse, "[] []" because text
  // follows the complete value.
  for (const char* bad : {"", "{}", "[", "null", "[1,]", "[] []"}) EXPECT_FALSE(parseSnapshot(bad)) << bad;
}

}  // namespace
}  // namespace gp::host
