/*
 * Checks how service values become records and how records become JSON. The conversion cases start
 * from one complete answer, change a few keys and look at the result, so each case shows the
 * effect of its own change. A fixed time is passed in place of a clock, which makes the
 * extrapolated positions exact numbers. The last test joins both halves, with a value that
 * makeRecord accepts and serialise refuses.
 */
#include "record.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

namespace tunewhisk {
namespace {

// A quarter of a second is exact in binary, so now - 3 and now * 1000 carry no rounding.
constexpr double now = 1'700'000'000.25;

Value client() {
  return Value(Dictionary{{"bundleIdentifier", Value("org.example.player")}, {"displayName", Value("Example")}});
}

// Plays at normal speed; position 10 s read at `now`.
Dictionary playingInfo() {
  // Sets every key that makeRecord reads. Since the stamp equals `now`, no playing time is added
  // until a case moves the stamp or the clock falls behind it.
  return Dictionary{{infoKey::title, Value("Song")},     {infoKey::artist, Value("Artist")},
                    {infoKey::album, Value("Album")},    {infoKey::contentItemIdentifier, Value("file:///song.ogg")},
                    {infoKey::duration, Value(215.5)},   {infoKey::elapsedTime, Value(10.0)},
                    {infoKey::playbackRate, Value(1.0)}, {infoKey::timestamp, Value(Date{now})}};
}

// One row of the table: change edits a fresh copy of the complete answer, and check inspects the
// record made from it. A row must still yield a record, so answers that give none belong in the
// test for unusable answers.
struct RecordCase {
  const char* name;
  std::function<void(Dictionary&)> change;
  std::function<void(const PlayerRecord&)> check;
};

TEST(MakeRecord, ConvertsTheServiceValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const RecordCase cases[] = {
      {"worked example",
       [](Dictionary& info) {
         // 3 s at double speed add 6 s to the 10 s read, which makes 16000 ms. The duration does
         // not depend on the rate.
         info[infoKey::elapsedTime] = Value(10.0);
         info[infoKey::playbackRate] = Value(2.0);
         info[infoKey::timestamp] = Value(Date{now - 3});
       },
       [](const PlayerRecord& r) {
         EXPECT_DOUBLE_EQ(r.positionMs, 16000);
         EXPECT_DOUBLE_EQ(r.durationMs, 215500);
         EXPECT_DOUBLE_EQ(r.rate, 2);
       }},
      {"artist given as a number", [](Dictionary& info) { info[infoKey::artist] = Value(7.0); },
       [](const PlayerRecord& r) { EXPECT_EQ(r.artist, ""); }},
      {"duration spelled as text", [](Dictionary& info) { info[infoKey::duration] = Value("215.5"); },
       [](const PlayerRecord& r) { EXPECT_DOUBLE_EQ(r.durationMs, 215500); }},
      {"negative duration", [](Dictionary& info) { info[infoKey::duration] = Value(-5.0); },
       [](const PlayerRecord& r) { EXPECT_EQ(r.durationMs, 0); }},
      {"NaN duration", [nan](Dictionary& info) { info[infoKey::duration] = Value(nan); },
       [](const PlayerRecord& r) { EXPECT_EQ(r.durationMs, 0); }},
      {"paused: old stamp adds nothing",
       [](Dictionary& info) {
         // A rate of 0 fails the rate > 0 test, so the 60 s since the stamp are not counted.
         info[infoKey::playbackRate] = Value(0.0);
         info[infoKey::timestamp] = Value(Date{now - 60});
       },
       [](const PlayerRecord& r) {
         EXPECT_DOUBLE_EQ(r.positionMs, 10000);
         EXPECT_EQ(r.rate, 0);
       }},
      {"negative rate: rate 0, no extrapolation",
       [](Dictionary& info) {
         // Applying the rate would give 10 - 3 = 7 s; the expected 10000 ms shows that the stamp
         // is ignored.
         info[infoKey::playbackRate] = Value(-1.0);
         info[infoKey::timestamp] = Value(Date{now - 3});
       },
       [](const PlayerRecord& r) {
         EXPECT_DOUBLE_EQ(r.positionMs, 10000);
         EXPECT_EQ(r.rate, 0);
       }},
      {"elapsed -1, rate 1, stamp 3 s old",
       [](Dictionary& info) {
         // The rate stays 1 from the complete answer, so the position is 3 * 1 - 1 = 2 s. This
         // pins the order of the steps: the clamp to 0 comes after the extrapolation.
         info[infoKey::elapsedTime] = Value(-1.0);
         info[infoKey::timestamp] = Value(Date{now - 3});
       },
       [](const PlayerRecord& r) { EXPECT_DOUBLE_EQ(r.positionMs, 2000); }},
      {"negative elapsed without extrapolation", [](Dictionary& info) { info[infoKey::elapsedTime] = Value(-4.0); },
       [](const PlayerRecord& r) { EXPECT_EQ(r.positionMs, 0); }},
      {"stamp 5 s in the future adds nothing",
       [](Dictionary& info) { info[infoKey::timestamp] = Value(Date{now + 5}); },
       [](const PlayerRecord& r) { EXPECT_DOUBLE_EQ(r.positionMs, 10000); }},
      {"stamp that is not a date is not extrapolated",
       [](Dictionary& info) { info[infoKey::timestamp] = Value(now - 3); },
       [](const PlayerRecord& r) { EXPECT_DOUBLE_EQ(r.positionMs, 10000); }},
      {"position beyond the duration kept", [](Dictionary& info) { info[infoKey::elapsedTime] = Value(300.0); },
       [](const PlayerRecord& r) {
         // Nothing caps the position: 300 s stays although the duration is 215.5 s.
         EXPECT_DOUBLE_EQ(r.positionMs, 300000);
         EXPECT_DOUBLE_EQ(r.durationMs, 215500);
       }},
      {"missing optional texts become empty",
       [](Dictionary& info) {
         info.erase(infoKey::artist);
         info.erase(infoKey::album);
         // A value of the wrong kind reads as empty, just like the two erased keys.
         info[infoKey::contentItemIdentifier] = Value(List{});
       },
       [](const PlayerRecord& r) {
         EXPECT_EQ(r.artist, "");
         EXPECT_EQ(r.album, "");
         EXPECT_EQ(r.url, "");
         EXPECT_EQ(r.title, "Song");
       }},
      {"all fields carried over", [](Dictionary&) {},
       [](const PlayerRecord& r) {
         EXPECT_EQ(r.bundleIdentifier, "org.example.player");
         EXPECT_EQ(r.name, "Example");
         EXPECT_EQ(r.title, "Song");
         EXPECT_EQ(r.artist, "Artist");
         EXPECT_EQ(r.album, "Album");
         EXPECT_EQ(r.url, "file:///song.ogg");
         EXPECT_DOUBLE_EQ(r.positionMs, 10000);
         // The time given to makeRecord, in milliseconds.
         EXPECT_DOUBLE_EQ(r.updatedAt, now * 1000);
       }},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Copied anew for each row, so that no change leaks into the next one.
    Dictionary info = playingInfo();
    c.change(info);
    std::optional<PlayerRecord> record = makeRecord(client(), Value(info), now);
    // ASSERT leaves the test on failure, so the dereference below cannot meet an empty optional;
    // the remaining rows are then not run.
    ASSERT_TRUE(record.has_value());
    c.check(*record);
  }
}

// Each call breaks one condition: the info must be a dictionary, and title and bundle identifier
// must both be text that is not empty.
TEST(MakeRecord, LeavesOutUnusableAnswers) {
  Dictionary emptyTitle = playingInfo();
  emptyTitle[infoKey::title] = Value("");
  Dictionary numericTitle = playingInfo();
  // Numbers are not converted to text, so this title reads as "" and counts as empty.
  numericTitle[infoKey::title] = Value(1.0);
  Dictionary noTitle = playingInfo();
  noTitle.erase(infoKey::title);
  const Value noBundle(Dictionary{{"displayName", Value("Example")}});
  const Value emptyBundle(Dictionary{{"bundleIdentifier", Value("")}});

  EXPECT_FALSE(makeRecord(client(), Value(), now)) << "info none";
  // The list holds a complete answer, which shows that makeRecord does not look inside lists.
  EXPECT_FALSE(makeRecord(client(), Value(List{Value(playingInfo())}), now)) << "info a list";
  EXPECT_FALSE(makeRecord(client(), Value(emptyTitle), now)) << "empty title";
  EXPECT_FALSE(makeRecord(client(), Value(numericTitle), now)) << "title not text";
  EXPECT_FALSE(makeRecord(client(), Value(noTitle), now)) << "no title";
  EXPECT_FALSE(makeRecord(noBundle, Value(playingInfo()), now)) << "no bundle identifier";
  EXPECT_FALSE(makeRecord(emptyBundle, Value(playingInfo()), now)) << "empty bundle identifier";
  // A property of a plain text value is none, so the bundle identifier comes out empty.
  EXPECT_FALSE(makeRecord(Value("client"), Value(playingInfo()), now)) << "client not an object";
}

// The display name is optional, unlike the bundle identifier, so the record is still made.
TEST(MakeRecord, MissingDisplayNameGivesEmptyName) {
  const Value bare(Dictionary{{"bundleIdentifier", Value("org.example.player")}});
  std::optional<PlayerRecord> record = makeRecord(bare, Value(playingInfo()), now);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->name, "");
}

// Having no players is a success with valid JSON, distinct from the empty optional that means
// failure.
TEST(Serialise, NoRecordsIsAnEmptyArray) { EXPECT_EQ(serialise({}), "[]"); }

// Compares raw text, because parsing would hide the key order and the spacing. Doubles with a
// whole value print with ".0", so 1000 appears as 1000.0.
TEST(Serialise, CompactArrayWithKeysInRecordOrder) {
  // The values are matched to fields by position, so reordering PlayerRecord changes what this
  // line means.
  PlayerRecord record{"b", "N", "T", "A", "L", "u", 1000, 2500.5, 1, 1.5};
  EXPECT_EQ(serialise({record, record}).value(),
            "[{\"bundleIdentifier\":\"b\",\"name\":\"N\",\"title\":\"T\",\"artist\":\"A\","
            "\"album\":\"L\",\"url\":\"u\",\"durationMs\":1000.0,\"positionMs\":2500.5,"
            "\"rate\":1.0,\"updatedAt\":1.5},"
            "{\"bundleIdentifier\":\"b\",\"name\":\"N\",\"title\":\"T\",\"artist\":\"A\","
            "\"album\":\"L\",\"url\":\"u\",\"durationMs\":1000.0,\"positionMs\":2500.5,"
            "\"rate\":1.0,\"updatedAt\":1.5}]");
}

TEST(Serialise, StringsReadBackUnchanged) {
  // Mixes characters that JSON has to escape with a three-byte UTF-8 character that must come
  // through whole.
  const std::string awkward = "quote \" backslash \\ newline \n tab \t nul-free \x01 \xE2\x9C\x93";
  PlayerRecord record{awkward, awkward, awkward, "", "", "", 0, 0, 0, 0};
  auto parsed = nlohmann::json::parse(serialise({record}).value());
  EXPECT_EQ(parsed[0]["title"], awkward);
  EXPECT_EQ(parsed[0]["bundleIdentifier"], awkward);
}

TEST(Serialise, NumberThatOverflowsWhenScaledFails) {
  Dictionary info = playingInfo();
  info[infoKey::duration] = Value(1e308);  // finite in seconds, infinite in ms
  std::optional<PlayerRecord> record = makeRecord(client(), Value(info), now);
  // The overflow does not stop makeRecord; the infinite duration is caught only when the record is
  // serialised.
  ASSERT_TRUE(record);
  EXPECT_FALSE(serialise({*record}).has_value());
}

}  // namespace
}  // namespace tunewhisk
