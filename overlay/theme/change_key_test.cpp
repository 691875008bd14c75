#include "theme/change_key.h"

#include <gtest/gtest.h>

#include "core/json_depth.h"

namespace gp {
namespace {

// `depth` levels: an object holding arrays nested inside each other.
nlohmann::json nested(std::size_t depth) {
  nlohmann::json value = nlohmann::json::array();
  for (std::size_t level = 2; level < depth; ++level) value = nlohmann::json::array({std::move(value)});
  return {{"stops", std::move(value)}};
}

TEST(CanonicalJson, WritesSortedUpToTheDepthLimitAndNothingBeyond) {
  EXPECT_EQ(canonicalJson({{"b", 1}, {"a", {{"d", 2}, {"c", 3}}}}), R"({"a":{"c":3,"d":2},"b":1})");
  EXPECT_FALSE(canonicalJson(nested(kMaxJsonDepth)).empty());
  EXPECT_TRUE(canonicalJson(nested(kMaxJsonDepth + 1)).empty());
  EXPECT_TRUE(canonicalJson(nested(200000)).empty());  // would overflow the stack if written
}

}  // namespace
}  // namespace gp
