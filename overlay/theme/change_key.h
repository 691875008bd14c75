#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace gp {

// The appearance object as compact JSON with the keys of every object sorted; empty when it
// cannot be written (a string that is not valid UTF-8, nesting deeper than kMaxJsonDepth).
std::string canonicalJson(const nlohmann::json& value);

// The shortest decimal text that reads back as the same double (equal texts, equal widths).
std::string widthText(double width);

// Remembers what a cached result was computed from. Its parts are kept apart instead of being
// joined into one text, so that a long artwork text is compared, not copied, on every pass.
class ChangeKey {
 public:
  // True when the parts differ from the remembered ones; then they are remembered.
  bool update(std::string appearanceJson, std::string_view imageKey, double width);

 private:
  bool set_ = false;
  std::string appearanceJson_;
  std::string imageKey_;
  std::string width_;
};

}  // namespace gp
