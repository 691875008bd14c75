#include "platform/x11/display_scale.h"

#include <charconv>
#include <cmath>

namespace gp {

namespace {

constexpr double kStandardDpi = 96;
// Scales beyond these are a broken setting, not a screen.
constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 8;

// A whole decimal number, with surrounding blanks allowed; none for anything else.
std::optional<double> number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> reasonable(std::optional<double> scale) {
  if (scale && *scale >= kMinScale && *scale <= kMaxScale) return scale;
  return std::nullopt;
}

}  // namespace

double displayScale(std::optional<std::string_view> xftDpi, std::optional<std::string_view> gdkScale) {
  if (gdkScale) {
    if (auto scale = reasonable(number(*gdkScale))) return *scale;
  }
  if (xftDpi) {
    if (auto dpi = number(*xftDpi)) {
      if (auto scale = reasonable(*dpi / kStandardDpi)) return *scale;
    }
  }
  return 1;
}

}  // namespace gp
