/*
 * Builds a player record from loosely typed service values and turns a list of records into JSON.
 * makeRecord gives up only on an unusable info, title or bundle identifier; the other fields fall
 * back to empty or 0. serialise is all or nothing: one record that cannot be written costs the
 * whole array.
 */
#include "record.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "values.h"

namespace tunewhisk {

namespace {

// Seconds of playback at `nowSeconds`: the elapsed time as read, plus what
// has played since the stamp when the player is moving forward.
double extrapolatedPosition(const Value& info, double rate, double nowSeconds) {
  double elapsed = number(info[infoKey::elapsedTime]);
  const Date* stamp = info[infoKey::timestamp].date();
  if (stamp != nullptr && rate > 0) {
    // A stamp ahead of the clock counts as no time passed. With 10 s elapsed, rate 2 and a stamp 3
    // s old, the sum is 3 * 2 + 10 = 16.
    double since = std::max(nowSeconds - stamp->secondsSince1970, 0.0);
    elapsed = since * rate + elapsed;
  }
  return elapsed;
}

bool allFinite(const PlayerRecord& record) {
  return std::isfinite(record.durationMs) && std::isfinite(record.positionMs) && std::isfinite(record.rate) &&
         std::isfinite(record.updatedAt);
}

}  // namespace

std::optional<PlayerRecord> makeRecord(const Value& client, const Value& info, double nowSeconds) {
  if (info.dictionary() == nullptr) return std::nullopt;
  PlayerRecord record;
  record.title = text(info[infoKey::title]);
  record.bundleIdentifier = text(property(client, "bundleIdentifier"));
  if (record.title.empty() || record.bundleIdentifier.empty()) return std::nullopt;

  double rate = number(info[infoKey::playbackRate]);
  record.name = text(property(client, "displayName"));
  record.artist = text(info[infoKey::artist]);
  record.album = text(info[infoKey::album]);
  record.url = text(info[infoKey::contentItemIdentifier]);
  record.durationMs = 1000 * std::max(number(info[infoKey::duration]), 0.0);
  // Clamped after extrapolating: -1 s elapsed plus 3 s played at rate 1 gives 2000 ms, where
  // clamping first would give 3000.
  record.positionMs = 1000 * std::max(extrapolatedPosition(info, rate, nowSeconds), 0.0);
  record.rate = std::max(rate, 0.0);
  record.updatedAt = nowSeconds * 1000;
  return record;
}

std::optional<std::string> serialise(const std::vector<PlayerRecord>& records) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const PlayerRecord& record : records) {
    // Tested before the dump, because the JSON library would write null for such a number instead
    // of failing.
    if (!allFinite(record)) return std::nullopt;
    array.push_back({
        {"bundleIdentifier", record.bundleIdentifier},
        {"name", record.name},
        {"title", record.title},
        {"artist", record.artist},
        {"album", record.album},
        {"url", record.url},
        {"durationMs", record.durationMs},
        {"positionMs", record.positionMs},
        {"rate", record.rate},
        {"updatedAt", record.updatedAt},
    });
  }
  try {
    return array.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // a string that is not valid UTF-8
  }
}

}  // namespace tunewhisk
