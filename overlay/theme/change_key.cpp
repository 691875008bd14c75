#include "theme/change_key.h"

#include <charconv>

#include "core/json_depth.h"

namespace gp {

std::string canonicalJson(const nlohmann::json& value) {
  // Writing recurses once per level: a value deeper than any accepted line is not written.
  if (nestsDeeperThan(value, kMaxJsonDepth)) return {};
  // nlohmann::json keeps object members in a sorted map, so dump() writes them sorted.
  try {
    return value.dump();
  } catch (const nlohmann::json::exception&) {
    return {};
  }
}

std::string widthText(double width) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, width);
  return std::string(buffer, result.ptr);
}

bool ChangeKey::update(std::string appearanceJson, std::string_view imageKey, double width) {
  std::string widthNow = widthText(width);
  if (set_ && appearanceJson == appearanceJson_ && widthNow == width_ && imageKey == imageKey_) return false;
  set_ = true;
  appearanceJson_ = std::move(appearanceJson);
  if (imageKey != imageKey_) imageKey_.assign(imageKey);
  width_ = std::move(widthNow);
  return true;
}

}  // namespace gp
