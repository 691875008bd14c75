/*
 * Turns parsed JSON into service values by recursing through arrays and objects, handing the same
 * nowSeconds down so that dates at any depth share one base.
 */
#include "script_value.h"

namespace tunewhisk {

Value valueFromJson(const nlohmann::json& json, double nowSeconds) {
  switch (json.type()) {
    case nlohmann::json::value_t::string: return Value(json.get<std::string>());
    case nlohmann::json::value_t::boolean: return Value(json.get<bool>() ? 1.0 : 0.0);
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return Value(json.get<double>());
    case nlohmann::json::value_t::array: {
      List list;
      for (const auto& item : json) list.push_back(valueFromJson(item, nowSeconds));
      return Value(std::move(list));
    }
    case nlohmann::json::value_t::object: {
      // Just a lone numeric $date counts: with nowSeconds 1000, {"$date": -5} becomes the date
      // 995, while a second key or a text value leaves a plain dictionary.
      if (json.size() == 1 && json.contains("$date") && json["$date"].is_number()) {
        return Value(Date{nowSeconds + json["$date"].get<double>()});
      }
      Dictionary dictionary;
      for (const auto& [key, item] : json.items()) {
        dictionary.emplace(key, valueFromJson(item, nowSeconds));
      }
      return Value(std::move(dictionary));
    }
    default: return Value();
  }
}

}  // namespace tunewhisk
