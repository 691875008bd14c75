#include "lyrics/online/lrclib_answer.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "lyrics/lyrics_file.h"
#include "lyrics/text_decoding.h"

namespace gp::host {

namespace {

using nlohmann::json;
using Kind = OnlineAnswer::Kind;

OnlineAnswer failed(std::string reason) { return {Kind::Failed, {}, std::move(reason)}; }

// The body of a 200 answer as JSON; a 404 says nothing was found; anything else is a failure.
std::optional<OnlineAnswer> problemOf(const HttpOutcome& outcome, json& document) {
  if (!outcome.error.empty()) return failed(outcome.error);
  if (outcome.status == 404) return OnlineAnswer{Kind::NotFound, {}, {}};
  if (outcome.status != 200) return failed("the server answered " + std::to_string(outcome.status));
  if (outcome.body.size() > kMaxAnswerBytes) return failed("the answer is larger than 1 MB");
  // Parsed without recursion; a string that is not valid UTF-8 makes the whole answer invalid.
  document = json::parse(outcome.body, nullptr, false);
  if (document.is_discarded()) return failed("the answer is not valid JSON");
  return std::nullopt;
}

std::string text(const json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag(const json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

// The synced lyrics of a record when they pass the decoding, size limit and LRC reader every
// lyrics file goes through and hold at least one timed line; a record whose times the reader
// refuses counts as plain text.
std::optional<std::string> syncedLyrics(const json& record) {
  std::string lrc = text(record, "syncedLyrics");
  if (lrc.empty() || lrc.size() > kMaxLrcBytes) return std::nullopt;
  DecodedText decoded = decodeText(lrc);
  std::string outcome;
  if (!decoded.ok || !lyricsFromText(decoded.text, outcome)) return std::nullopt;
  return std::move(decoded.text);
}

OnlineAnswer answerOf(const json& record) {
  if (flag(record, "instrumental")) return {Kind::Instrumental, {}, {}};
  if (auto lrc = syncedLyrics(record)) return {Kind::Synced, std::move(*lrc), {}};
  if (!text(record, "plainLyrics").empty()) return {Kind::PlainOnly, {}, {}};
  return {Kind::NotFound, {}, {}};
}

// Better answers first: synced lyrics, then the knowledge that there are no words, then plain text.
int rank(Kind kind) {
  switch (kind) {
    case Kind::Synced: return 3;
    case Kind::Instrumental: return 2;
    case Kind::PlainOnly: return 1;
    default: return 0;
  }
}

}  // namespace

OnlineAnswer readExactAnswer(const HttpOutcome& outcome) {
  json document;
  if (auto problem = problemOf(outcome, document)) return *problem;
  if (!document.is_object()) return failed("the answer is not a lyrics record");
  return answerOf(document);
}

OnlineAnswer readSearchAnswer(const HttpOutcome& outcome, std::int64_t durationS) {
  json document;
  if (auto problem = problemOf(outcome, document)) return *problem;
  if (!document.is_array()) return failed("the answer is not a list of lyrics records");
  OnlineAnswer best;
  double bestDistance = 0;
  for (const auto& record : document) {
    if (!record.is_object()) continue;
    auto duration = record.find("duration");
    if (duration == record.end() || !duration->is_number()) continue;
    double distance = std::fabs(duration->get<double>() - static_cast<double>(durationS));
    if (!(distance <= kSearchDurationSlackS)) continue;
    OnlineAnswer answer = answerOf(record);
    int better = rank(answer.kind) - rank(best.kind);
    if (better > 0 || (better == 0 && answer.kind != Kind::NotFound && distance < bestDistance)) {
      best = std::move(answer);
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace gp::host
