/*
 * Checks how readExactAnswer and readSearchAnswer turn an HTTP status and body into an
 * OnlineAnswer. Good bodies are built by record() and wrapped into a 200 outcome by ok(), so no
 * network is needed; error statuses and broken bodies are written out by hand. Each test walks a
 * table of cases, then checks single outcomes.
 */
#include "lyrics/online/lrclib_answer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace gp::host {
namespace {

using Kind = OnlineAnswer::Kind;
using nlohmann::json;

const char* kLrc = "[00:01.00]first line\n[00:03.50]second line\n";

// dump() throws on invalid UTF-8, so a body with broken bytes has to be spelled out as a raw
// string instead.
HttpOutcome ok(const json& body) { return {200, body.dump(), {}}; }

// A lyrics field given as nullptr stays in the record as JSON null rather than being left out.
json record(double duration, json synced, json plain = nullptr, bool instrumental = false) {
  return {{"id", 1},
          {"trackName", "Song"},
          {"artistName", "Band"},
          {"albumName", "A"},
          {"duration", duration},
          {"instrumental", instrumental},
          {"plainLyrics", plain},
          {"syncedLyrics", synced}};
}

// The tested statuses besides 200 and 404 give Failed even when a body came, while a 200 whose
// record holds nothing usable gives NotFound.
TEST(LrclibAnswer, ExactLookup) {
  struct Case {
    const char* name;
    HttpOutcome outcome;
    Kind kind;
  };
  const Case cases[] = {
      {"synced lyrics", ok(record(200, kLrc, "first line\nsecond line")), Kind::Synced},
      {"instrumental wins over any text", ok(record(200, nullptr, nullptr, true)), Kind::Instrumental},
      {"plain lyrics only", ok(record(200, nullptr, "first line")), Kind::PlainOnly},
      {"synced text with no timed line is as good as plain", ok(record(200, "no times here", "no times here")),
       Kind::PlainOnly},
      {"a record without any lyrics", ok(record(200, "", "")), Kind::NotFound},
      {"404", {404, R"({"message":"Failed to find specified track"})", {}}, Kind::NotFound},
      {"server error", {500, "oops", {}}, Kind::Failed},
      {"rate limited", {429, "", {}}, Kind::Failed},
      {"other statuses", {403, "", {}}, Kind::Failed},
      {"no answer at all", {0, "", "cannot connect"}, Kind::Failed},
      {"malformed JSON", {200, R"({"syncedLyrics": "[00:01.00]x)", {}}, Kind::Failed},
      {"not UTF-8", {200, "{\"syncedLyrics\": \"[00:01.00]\xff\xfe\"}", {}}, Kind::Failed},
      {"an array where a record belongs", ok(json::array({record(200, kLrc)})), Kind::Failed},
      {"nested deeper than anything real",
       {200, std::string(100000, '[') + std::string(100000, ']'), {}},
       Kind::Failed},
      {"over the size limit", {200, std::string(kMaxAnswerBytes + 1, ' '), {}}, Kind::Failed},
      {"fields of the wrong type are absent", ok({{"syncedLyrics", 5}, {"instrumental", "yes"}}), Kind::NotFound},
  };
  for (const auto& c : cases) {
    OnlineAnswer answer = readExactAnswer(c.outcome);
    EXPECT_EQ(answer.kind, c.kind) << c.name;
    // The equality works in both directions: Failed must bring a reason, and the other kinds must
    // leave it empty.
    EXPECT_EQ(answer.kind == Kind::Failed, !answer.reason.empty()) << c.name;
  }
  EXPECT_EQ(readExactAnswer(ok(record(200, kLrc))).lrc, kLrc);
  // With a status, the reason is built from it; with status 0, the error of the exchange is passed
  // on as it is.
  EXPECT_EQ(readExactAnswer({500, "", {}}).reason, "the server answered 500");
  EXPECT_EQ(readExactAnswer({0, "", "the name was not found"}).reason, "the name was not found");
}

// The wanted length is 200 s throughout, so durations from 198 to 202 qualify: 199.5 is 0.5 s off
// and wins over 202 and 198, while 202.5 is 2.5 s off and is refused.
TEST(LrclibAnswer, SearchTakesTheClosestDurationWithinTwoSeconds) {
  // The texts tell which record was picked. Their names do not always match the distance: near
  // sits at 202.5 in the case where nothing qualifies.
  const std::string near = "[00:01.00]near\n";
  const std::string far = "[00:01.00]far\n";
  const std::string closer = "[00:01.00]closer\n";
  struct Case {
    const char* name;
    json results;
    Kind kind;
    std::string lrc;
  };
  const Case cases[] = {
      {"two durations: the one within 2 s", json::array({record(230, far), record(201.5, near)}), Kind::Synced, near},
      {"the closest of several within 2 s", json::array({record(202, near), record(199.5, closer), record(198, far)}),
       Kind::Synced, closer},
      {"exactly 2 s away still counts", json::array({record(198, near)}), Kind::Synced, near},
      {"none within 2 s", json::array({record(202.5, near), record(190, far)}), Kind::NotFound, ""},
      {"synced lyrics beat a closer plain text", json::array({record(200, nullptr, "plain"), record(201, near)}),
       Kind::Synced, near},
      {"instrumental within 2 s", json::array({record(200, nullptr, nullptr, true)}), Kind::Instrumental, ""},
      {"plain text only", json::array({record(200, nullptr, "plain")}), Kind::PlainOnly, ""},
      {"no results", json::array(), Kind::NotFound, ""},
      {"records without a duration or not records are skipped",
       json::array({json{{"syncedLyrics", far}}, 7, "x", record(200, near)}), Kind::Synced, near},
  };
  for (const auto& c : cases) {
    OnlineAnswer answer = readSearchAnswer(ok(c.results), 200);
    EXPECT_EQ(answer.kind, c.kind) << c.name;
    EXPECT_EQ(answer.lrc, c.lrc) << c.name;
  }
  // The search needs an array at the top, so a lone record, which the exact lookup would take, is
  // Failed here.
  EXPECT_EQ(readSearchAnswer(ok(record(200, near)), 200).kind, Kind::Failed) << "a record where a list belongs";
  EXPECT_EQ(readSearchAnswer({200, "[", {}}, 200).kind, Kind::Failed);
  EXPECT_EQ(readSearchAnswer({404, "", {}}, 200).kind, Kind::NotFound);
  EXPECT_EQ(readSearchAnswer({503, "", {}}, 200).kind, Kind::Failed);
}

}  // namespace
}  // namespace gp::host
