#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace gp {

// Typed reads of a JSON object's members (the state object, the appearance settings). A member
// that is absent, null or of another JSON type counts as absent. Booleans are only the literals
// true and false; numbers are any JSON number.

inline const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

inline bool boolOr(const nlohmann::json& object, std::string_view key, bool fallback) {
  const auto* value = member(object, key);
  return value && value->is_boolean() ? value->get<bool>() : fallback;
}

inline std::optional<double> numberOf(const nlohmann::json& object, std::string_view key) {
  const auto* value = member(object, key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

// The string member, or the empty text; the returned view lives as long as `object`.
inline std::string_view stringOr(const nlohmann::json& object, std::string_view key, std::string_view fallback = {}) {
  const auto* value = member(object, key);
  return value && value->is_string() ? std::string_view(value->get_ref<const std::string&>()) : fallback;
}

// The array member if every element satisfies `accepts` (an empty array counts), else none.
template <typename Accepts>
const nlohmann::json* arrayOf(const nlohmann::json& object, std::string_view key, Accepts accepts) {
  const auto* value = member(object, key);
  if (!value || !value->is_array()) return nullptr;
  for (const auto& element : *value) {
    if (!accepts(element)) return nullptr;
  }
  return value;
}

inline const nlohmann::json* arrayOfObjects(const nlohmann::json& object, std::string_view key) {
  return arrayOf(object, key, [](const nlohmann::json& element) { return element.is_object(); });
}

}  // namespace gp
