#include "host/number_range.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

namespace gp {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isNumberChar(char c) { return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// The parts of a token that follows JSON's number grammar, or none.
struct NumberText {
  bool negative = false;
  std::string_view integer;
  std::string_view fraction;
  std::string_view exponent;  // with its sign, if any
};

std::optional<NumberText> splitNumber(std::string_view token) {
  NumberText n;
  std::size_t i = 0;
  auto digitsFrom = [&](std::size_t start) {
    std::size_t end = start;
    while (end < token.size() && isDigit(token[end])) ++end;
    return end;
  };
  if (i < token.size() && token[i] == '-') n.negative = true, ++i;
  std::size_t end = digitsFrom(i);
  if (end == i || (token[i] == '0' && end - i > 1)) return std::nullopt;
  n.integer = token.substr(i, end - i);
  i = end;
  if (i < token.size() && token[i] == '.') {
    end = digitsFrom(i + 1);
    if (end == i + 1) return std::nullopt;
    n.fraction = token.substr(i + 1, end - i - 1);
    i = end;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    std::size_t start = i + 1;
    if (start < token.size() && (token[start] == '+' || token[start] == '-')) ++start;
    end = digitsFrom(start);
    if (end == start) return std::nullopt;
    n.exponent = token.substr(i + 1, end - i - 1);
    i = end;
  }
  if (i != token.size()) return std::nullopt;
  return n;
}

// Whether a number the double type cannot hold is too large (rather than too small): the power
// of ten of its first significant digit is positive.
bool isTooLarge(const NumberText& n) {
  long long magnitude = 0;
  std::size_t firstNonZero = n.integer.find_first_not_of('0');
  if (firstNonZero != std::string_view::npos) {
    magnitude = static_cast<long long>(n.integer.size() - firstNonZero) - 1;
  } else {
    std::size_t inFraction = n.fraction.find_first_not_of('0');
    if (inFraction == std::string_view::npos) return false;
    magnitude = -static_cast<long long>(inFraction) - 1;
  }
  // The exponent decides on its sign alone once it is long: no line holds enough digits to
  // outweigh it.
  std::string_view exponent = n.exponent;
  bool negativeExponent = !exponent.empty() && exponent.front() == '-';
  if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+')) exponent.remove_prefix(1);
  exponent = exponent.substr(std::min(exponent.find_first_not_of('0'), exponent.size()));
  if (exponent.size() > 9) return !negativeExponent;
  long long value = 0;
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), value);
  return magnitude + (negativeExponent ? -value : value) > 0;
}

bool fitsSixtyFourBits(std::string_view token, bool negative) {
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (negative) {
    std::int64_t value = 0;
    return std::from_chars(first, last, value).ec == std::errc{};
  }
  std::uint64_t value = 0;
  return std::from_chars(first, last, value).ec == std::errc{};
}

std::string scientific(double value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return std::string(buffer, result.ptr);
}

// The replacement for one number token, or none when the fast parser reads it as it is.
std::optional<std::string> inRange(std::string_view token) {
  auto number = splitNumber(token);
  if (!number) return std::nullopt;
  bool isInteger = number->fraction.empty() && number->exponent.empty();
  if (isInteger && fitsSixtyFourBits(token, number->negative)) return std::nullopt;
  double value = 0;
  auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (!isTooLarge(*number)) return number->negative ? "-0.0" : "0.0";
    value = number->negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  } else if (result.ec != std::errc{}) {
    return std::nullopt;
  } else if (!isInteger) {
    return std::nullopt;
  }
  return scientific(value);
}

}  // namespace

std::string withNumbersInRange(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  std::size_t i = 0;
  while (i < json.size()) {
    char c = json[i];
    if (c == '"') {
      // Copy the string whole; a backslash escapes the byte after it.
      std::size_t end = i + 1;
      while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
      end = std::min(end + 1, json.size());
      out.append(json.substr(i, end - i));
      i = end;
    } else if (c == '-' || isDigit(c)) {
      std::size_t end = i + 1;
      while (end < json.size() && isNumberChar(json[end])) ++end;
      std::string_view token = json.substr(i, end - i);
      if (auto replacement = inRange(token)) {
        out += *replacement;
      } else {
        out.append(token);
      }
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace gp
