// Reading colour texts: "#rrggbb", else three runs of decimal digits, else a dark fallback.
#include "theme/color_text.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/unicode.h"

namespace gp {

namespace {

const Color kFallback = Color::sRGB(0.08, 0.1, 0.15);

std::optional<unsigned> hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// Reads all of `digits` as one unsigned 32-bit hexadecimal number. One leading sign may stand in
// place of the first digit: "+" is ignored, "-" is accepted only when the value is zero (an
// unsigned reader cannot hold anything below it).
std::optional<std::uint32_t> readUnsignedHex(std::string_view digits) {
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    auto digit = hexDigitValue(c);
    if (!digit) return std::nullopt;
    value = value * 16 + *digit;
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  if (negative && value != 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// Splits the text at every character that is not a decimal digit and reads the pieces made only
// of ASCII digits, in order, stopping after `wanted` numbers.
std::vector<double> readDigitRuns(std::string_view text, std::size_t wanted) {
  std::vector<double> numbers;
  std::string piece;
  bool pieceIsAscii = true;
  auto finishPiece = [&] {
    if (!piece.empty() && pieceIsAscii) numbers.push_back(std::strtod(piece.c_str(), nullptr));
    piece.clear();
    pieceIsAscii = true;
  };
  std::size_t pos = 0;
  while (pos < text.size() && numbers.size() < wanted) {
    const Utf8Character c = firstCharacter(text.substr(pos));
    const std::string_view bytes = text.substr(pos, c.length);
    pos += c.length;
    if (!c.codePoint || !decimalDigitValue(*c.codePoint)) {
      finishPiece();
      continue;
    }
    if (*c.codePoint > 0x7F) pieceIsAscii = false;
    piece.append(bytes);
  }
  if (numbers.size() < wanted) finishPiece();
  return numbers;
}

}  // namespace

Color colorFromText(std::string_view text) {
  if (text.size() == 7 && text.front() == '#') {
    if (auto v = readUnsignedHex(text.substr(1))) {
      return Color::sRGB(((*v >> 16) & 0xFF) / 255.0, ((*v >> 8) & 0xFF) / 255.0, (*v & 0xFF) / 255.0);
    }
  }
  const auto numbers = readDigitRuns(text, 3);
  if (numbers.size() < 3) return kFallback;
  return Color::sRGB(numbers[0] / 255, numbers[1] / 255, numbers[2] / 255);
}

}  // namespace gp
