/*
 * Checks which records onePerPlayer keeps, in what order, and that it does not alter them. The
 * table test starts from one song and varies client index, process or a single field; the bundle
 * identifier serves as a label showing which record survived. A second test compares the fields of
 * the surviving record.
 */
#include "one_per_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tunewhisk {
namespace {

// The url is built from the title, so tracks with different titles differ in both.
PlayerRecord track(const std::string& bundle, const std::string& title) {
  PlayerRecord record;
  record.bundleIdentifier = bundle;
  record.name = "Player";
  record.title = title;
  record.artist = "Artist";
  record.album = "Album";
  record.url = "file:///" + title + ".ogg";
  record.durationMs = 215500;
  record.positionMs = 10000;
  record.rate = 1;
  record.updatedAt = 1.7e12;
  return record;
}

std::vector<std::string> bundles(const std::vector<PlayerRecord>& records) {
  std::vector<std::string> result;
  for (const PlayerRecord& record : records) result.push_back(record.bundleIdentifier);
  return result;
}

struct Case {
  const char* name;
  std::vector<AnsweredRecord> answered;
  std::vector<std::string> kept;
};

TEST(OnePerPlayer, KeepsOneRecordForConnectionsOfOneProcessThatPlayOneTrack) {
  // Takes the record by value, so each change is made to a copy and the shared song stays as it
  // was.
  auto changed = [](PlayerRecord record, const std::function<void(PlayerRecord&)>& change) {
    change(record);
    return record;
  };
  const PlayerRecord song = track("first", "Song");
  // Each answer gives the record, its client index and its process id. Indices may have gaps, as
  // in 0, 2, 5, because only their order matters. The last case answers with indices 2, 0, 1 and
  // expects that same order back, so the result must not be sorted by index.
  const Case cases[] = {
      {"two connections of one process, one track",
       {{song, 0, 42},
        {changed(song,
                 [](auto& r) {
                   r.bundleIdentifier = "second";
                   // Two connections asked a few milliseconds apart report slightly different
                   // positions and times, which must not make them two tracks.
                   r.positionMs = 10003;
                   r.updatedAt += 3;
                 }),
         1, 42}},
       {"first"}},
      {"the client listed first wins, wherever its answer comes",
       {{changed(song, [](auto& r) { r.bundleIdentifier = "second"; }), 1, 42}, {song, 0, 42}},
       {"first"}},
      {"three connections of one process", {{song, 0, 7}, {song, 2, 7}, {song, 5, 7}}, {"first"}},
      {"two processes, one track", {{song, 0, 42}, {song, 1, 43}}, {"first", "first"}},
      {"unknown process never merges", {{song, 0, 0}, {song, 1, 0}}, {"first", "first"}},
      {"one process, two tracks", {{song, 0, 42}, {track("second", "Other"), 1, 42}}, {"first", "second"}},
      {"another artist",
       {{song, 0, 42},
        {changed(song,
                 [](auto& r) {
                   r.bundleIdentifier = "second";
                   // From here on, each case changes one compared field besides the label, so
                   // ignoring that field in the comparison would fail exactly one case.
                   r.artist = "Else";
                 }),
         1, 42}},
       {"first", "second"}},
      {"another album",
       {{song, 0, 42},
        {changed(song,
                 [](auto& r) {
                   r.bundleIdentifier = "second";
                   r.album = "Else";
                 }),
         1, 42}},
       {"first", "second"}},
      {"another url",
       {{song, 0, 42},
        {changed(song,
                 [](auto& r) {
                   r.bundleIdentifier = "second";
                   r.url = "file:///else.ogg";
                 }),
         1, 42}},
       {"first", "second"}},
      {"another duration",
       {{song, 0, 42},
        {changed(song,
                 [](auto& r) {
                   r.bundleIdentifier = "second";
                   r.durationMs = 1000;
                 }),
         1, 42}},
       {"first", "second"}},
      {"answer order is kept",
       {{track("c", "C"), 2, 1}, {track("a", "A"), 0, 2}, {track("b", "B"), 1, 3}},
       {"c", "a", "b"}},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure, which would otherwise show only the two lists.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bundles(onePerPlayer(c.answered)), c.kept);
  }
}

TEST(OnePerPlayer, PassesTheKeptRecordOnUnchanged) {
  PlayerRecord first = track("vlc", "Song");
  PlayerRecord second = first;
  second.positionMs = 10004;
  second.updatedAt = first.updatedAt + 4;
  // The record to be dropped is answered first. Client 0 must still win with its position of
  // 10000, not 10004, and with its own update time, so taking the newer values from the other
  // record would fail.
  auto kept = onePerPlayer({{second, 1, 42}, {first, 0, 42}});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].positionMs, first.positionMs);
  EXPECT_EQ(kept[0].updatedAt, first.updatedAt);
  EXPECT_EQ(kept[0].name, first.name);
  EXPECT_EQ(kept[0].url, first.url);
}

}  // namespace
}  // namespace tunewhisk
