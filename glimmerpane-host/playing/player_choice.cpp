/*
 * Turns a snapshot's JSON text into player records and picks the one to follow. Members are read
 * through two helpers that give an empty string or 0 for a missing or wrongly typed value, so one
 * odd member does not cost the snapshot. The chosen record is returned as a pointer into the
 * caller's vector, so it is good only while that vector stays unchanged.
 */
#include "playing/player_choice.h"

#include <cmath>
#include <tuple>

#include <nlohmann/json.hpp>

namespace gp::host {

namespace {

std::string text(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double number(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0;
  double value = it->get<double>();
  return std::isfinite(value) ? value : 0;
}

}  // namespace

std::optional<std::vector<PlayerRecord>> parseSnapshot(std::string_view json) {
  // With exceptions turned off, malformed text gives a discarded value, which is not an array and
  // so leaves by the same exit as valid JSON of another kind.
  auto array = nlohmann::json::parse(json, nullptr, false);
  if (!array.is_array()) return std::nullopt;
  std::vector<PlayerRecord> players;
  for (const auto& element : array) {
    if (!element.is_object()) continue;
    PlayerRecord record;
    record.track = {text(element, "bundleIdentifier"), text(element, "title"), text(element, "artist"),
                    text(element, "url"), text(element, "album")};
    record.track.durationMs = std::fmax(number(element, "durationMs"), 0);
    if (record.track.player.empty() || record.track.title.empty()) continue;
    record.positionMs = std::fmax(number(element, "positionMs"), 0);
    record.rate = std::fmax(number(element, "rate"), 0);
    record.updatedAtMs = number(element, "updatedAt");
    players.push_back(std::move(record));
  }
  return players;
}

const PlayerRecord* choosePlayer(const std::vector<PlayerRecord>& players, const std::optional<Track>& followed) {
  const PlayerRecord* best = nullptr;
  std::tuple<bool, bool, bool> bestRank{};
  for (const auto& record : players) {
    bool playing = record.rate > 0;
    bool samePlayer = followed && record.track.player == followed->player;
    bool sameTrack = followed && record.track == *followed;
    if (!playing && !samePlayer) continue;
    // Tuples compare from the left: (true, false, false), a stranger playing, beats (false, true,
    // true), the followed track paused.
    std::tuple<bool, bool, bool> rank{playing, samePlayer, sameTrack};
    // Strictly greater, so among equal ranks the earlier record stays.
    if (!best || rank > bestRank) {
      best = &record;
      bestRank = rank;
    }
  }
  return best;
}

}  // namespace gp::host
