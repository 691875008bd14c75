// One player record per usable now-playing answer, and the JSON output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tunewhisk/service.h"

namespace tunewhisk {

struct PlayerRecord {
  std::string bundleIdentifier;
  std::string name;
  std::string title;
  std::string artist;
  std::string album;
  std::string url;
  double durationMs = 0;
  double positionMs = 0;
  double rate = 0;
  double updatedAt = 0;
};

// The record for one client's now-playing info, built at `nowSeconds`
// (seconds since 1970); none when the info is not a dictionary or the title
// or the client's bundle identifier is empty. The position is extrapolated
// from the info's timestamp while the rate is positive.
std::optional<PlayerRecord> makeRecord(const Value& client, const Value& info, double nowSeconds);

// The records as one compact JSON array, keys in record order; none when a
// number is not finite (JSON has no spelling for it).
std::optional<std::string> serialise(const std::vector<PlayerRecord>& records);

}  // namespace tunewhisk
