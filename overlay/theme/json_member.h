#pragma once
// Typed reads of the appearance object's members: a member that is absent or of another type
// reads as none, so every caller falls back to its own default.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gp::member {

inline const nlohmann::json* find(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Any JSON number, read as a double; booleans are not numbers.
inline std::optional<double> number(const nlohmann::json& object, const char* key) {
  const auto* value = find(object, key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

inline std::optional<std::string> string(const nlohmann::json& object, const char* key) {
  const auto* value = find(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// An array counts only when every element satisfies `accepts`; an empty array counts.
template <typename Accepts>
const nlohmann::json* arrayOf(const nlohmann::json& object, const char* key, Accepts accepts) {
  const auto* value = find(object, key);
  if (!value || !value->is_array()) return nullptr;
  for (const auto& element : *value) {
    if (!accepts(element)) return nullptr;
  }
  return value;
}

}  // namespace gp::member
