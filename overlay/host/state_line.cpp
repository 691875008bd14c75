#include "host/state_line.h"

#include <simdjson.h>

#include <cstdlib>

#include "core/json_depth.h"
#include "host/lone_surrogates.h"
#include "host/number_range.h"
#include "platform/base/unicode.h"

namespace gp {

namespace {

// Converts a parsed value whose containers sit at `depth` (the outermost object is 1). A
// container deeper than kMaxJsonDepth, empty or not, makes the whole line too deep.
nlohmann::json toJson(simdjson::dom::element element, std::size_t depth, bool& tooDeep) {
  using simdjson::dom::element_type;
  switch (element.type()) {
    case element_type::OBJECT: {
      if (depth > kMaxJsonDepth) return tooDeep = true, nullptr;
      nlohmann::json object = nlohmann::json::object();
      for (auto field : simdjson::dom::object(element)) {
        // A repeated key: the last one wins.
        object[std::string(field.key)] = toJson(field.value, depth + 1, tooDeep);
        if (tooDeep) return nullptr;
      }
      return object;
    }
    case element_type::ARRAY: {
      if (depth > kMaxJsonDepth) return tooDeep = true, nullptr;
      nlohmann::json array = nlohmann::json::array();
      for (auto item : simdjson::dom::array(element)) {
        array.push_back(toJson(item, depth + 1, tooDeep));
        if (tooDeep) return nullptr;
      }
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

std::optional<nlohmann::json> objectOf(simdjson::dom::element root) {
  bool tooDeep = false;
  nlohmann::json object = toJson(root, 1, tooDeep);
  if (tooDeep) return std::nullopt;
  return object;
}

// The parser is reused by the one reader thread, so its buffers are allocated once. It refuses
// documents nested well beyond the program's limit, which bounds toJson's recursion; toJson
// applies the limit itself, because the parser counts an empty container one level short.
simdjson::dom::parser& threadParser() {
  thread_local simdjson::dom::parser parser = [] {
    simdjson::dom::parser made;
    if (made.allocate(4096, kMaxJsonDepth + 2) != simdjson::SUCCESS) std::abort();
    return made;
  }();
  return parser;
}

std::optional<nlohmann::json> refused(LineRefusal reason, LineRefusal* why) {
  if (why) *why = reason;
  return std::nullopt;
}

std::optional<nlohmann::json> objectOrRefusal(simdjson::error_code error, simdjson::dom::element root,
                                              LineRefusal* why) {
  if (error == simdjson::DEPTH_ERROR) return refused(LineRefusal::NestedTooDeep, why);
  if (error) return refused(LineRefusal::NotJson, why);
  if (!root.is_object()) return refused(LineRefusal::NotAnObject, why);
  auto object = objectOf(root);
  if (!object) return refused(LineRefusal::NestedTooDeep, why);
  return object;
}

std::optional<nlohmann::json> parseObject(const std::string& line, LineRefusal* why) {
  simdjson::dom::element root;
  auto error = threadParser().parse(line).get(root);
  return objectOrRefusal(error, root, why);
}

std::optional<nlohmann::json> parseValid(const std::string& line, LineRefusal* why) {
  if (line.size() > kMaxLineBytes) return refused(LineRefusal::TooLong, why);
  simdjson::dom::element root;
  auto error = threadParser().parse(line).get(root);
  // Any JSON number reads as a double: one the parser cannot hold (an integer beyond 64 bits,
  // 1e400) is rewritten in range and the line is read once more by the same parser.
  if (error == simdjson::NUMBER_ERROR) return parseObject(withNumbersInRange(line), why);
  return objectOrRefusal(error, root, why);
}

}  // namespace

std::size_t stateLinePadding() { return simdjson::SIMDJSON_PADDING; }

std::optional<nlohmann::json> parseStateLine(const std::string& line, LineRefusal* why) {
  if (why) *why = LineRefusal::None;
  if (line.size() > kMaxLineBytes) return refused(LineRefusal::TooLong, why);  // repair never shortens a line
  std::optional<std::string> repaired;
  if (!simdjson::validate_utf8(line.data(), line.size())) repaired = makeValidUtf8(line);
  // Escaped lone surrogates are repaired like ill-formed bytes, before any route reads the line.
  if (auto replaced = withLoneSurrogatesReplaced(repaired ? *repaired : line)) repaired = std::move(replaced);
  if (!repaired) return parseValid(line, why);
  repaired->reserve(repaired->size() + stateLinePadding());
  return parseValid(*repaired, why);
}

}  // namespace gp
