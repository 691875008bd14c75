#include "host/state_line.h"

#include <simdjson.h>

#include <cstdlib>

#include "core/json_depth.h"
#include "host/number_range.h"
#include "platform/base/unicode.h"

namespace gp {

namespace {

nlohmann::json toJson(simdjson::dom::element element) {
  using simdjson::dom::element_type;
  switch (element.type()) {
    case element_type::OBJECT: {
      nlohmann::json object = nlohmann::json::object();
      for (auto field : simdjson::dom::object(element)) {
        object[std::string(field.key)] = toJson(field.value);  // a repeated key: the last one wins
      }
      return object;
    }
    case element_type::ARRAY: {
      nlohmann::json array = nlohmann::json::array();
      for (auto item : simdjson::dom::array(element)) array.push_back(toJson(item));
      return array;
    }
    case element_type::STRING: return std::string(std::string_view(element));
    case element_type::INT64: return int64_t(element);
    case element_type::UINT64: return uint64_t(element);
    case element_type::DOUBLE: return double(element);
    case element_type::BOOL: return bool(element);
    case element_type::NULL_VALUE: return nullptr;
  }
  return nullptr;
}

// The parser is reused by the one reader thread, so its buffers are allocated once. It refuses
// documents nested deeper than the program's limit, which also bounds toJson's recursion.
simdjson::dom::parser& threadParser() {
  thread_local simdjson::dom::parser parser = [] {
    simdjson::dom::parser made;
    // simdjson counts the document itself as one more level.
    if (made.allocate(4096, kMaxJsonDepth + 1) != simdjson::SUCCESS) std::abort();
    return made;
  }();
  return parser;
}

std::optional<nlohmann::json> parseObject(const std::string& line) {
  simdjson::dom::element root;
  if (threadParser().parse(line).get(root) || !root.is_object()) return std::nullopt;
  return toJson(root);
}

std::optional<nlohmann::json> parseValid(const std::string& line) {
  if (line.size() > kMaxLineBytes) return std::nullopt;
  simdjson::dom::element root;
  auto error = threadParser().parse(line).get(root);
  // Any JSON number reads as a double: one the parser cannot hold (an integer beyond 64 bits,
  // 1e400) is rewritten in range and the line is read once more by the same parser.
  if (error == simdjson::NUMBER_ERROR) return parseObject(withNumbersInRange(line));
  if (error || !root.is_object()) return std::nullopt;
  return toJson(root);
}

}  // namespace

std::size_t stateLinePadding() { return simdjson::SIMDJSON_PADDING; }

std::optional<nlohmann::json> parseStateLine(const std::string& line) {
  if (line.size() > kMaxLineBytes) return std::nullopt;  // repair never shortens a line
  if (simdjson::validate_utf8(line.data(), line.size())) return parseValid(line);
  std::string repaired = makeValidUtf8(line);
  repaired.reserve(repaired.size() + stateLinePadding());
  return parseValid(repaired);
}

}  // namespace gp
