// Reading colour texts: "#rrggbb", else three runs of decimal digits, else a dark fallback.
#include "theme/color_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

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

// First code points of the runs of ten decimal digits (general category Nd) of Unicode 15.
constexpr char32_t kDecimalDigitZeros[] = {
    0x30,    0x660,   0x6f0,   0x7c0,   0x966,   0x9e6,   0xa66,   0xae6,   0xb66,   0xbe6,   0xc66,   0xce6,
    0xd66,   0xde6,   0xe50,   0xed0,   0xf20,   0x1040,  0x1090,  0x17e0,  0x1810,  0x1946,  0x19d0,  0x1a80,
    0x1a90,  0x1b50,  0x1bb0,  0x1c40,  0x1c50,  0xa620,  0xa8d0,  0xa900,  0xa9d0,  0xa9f0,  0xaa50,  0xabf0,
    0xff10,  0x104a0, 0x10d30, 0x11066, 0x110f0, 0x11136, 0x111d0, 0x112f0, 0x11450, 0x114d0, 0x11650, 0x116c0,
    0x11730, 0x118e0, 0x11950, 0x11c50, 0x11d50, 0x11da0, 0x11f50, 0x16a60, 0x16ac0, 0x16b50, 0x1d7ce, 0x1d7d8,
    0x1d7e2, 0x1d7ec, 0x1d7f6, 0x1e140, 0x1e2f0, 0x1e4f0, 0x1e950, 0x1fbf0};

bool isDecimalDigit(char32_t c) {
  const auto* next = std::upper_bound(std::begin(kDecimalDigitZeros), std::end(kDecimalDigitZeros), c);
  if (next == std::begin(kDecimalDigitZeros)) return false;
  return c - *(next - 1) < 10;
}

// Decodes one UTF-8 sequence at `pos` and advances past it. A malformed sequence counts as one
// byte that is no digit.
char32_t nextCodePoint(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || pos + static_cast<std::size_t>(length) > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = length == 1 ? lead : (lead & (0xFF >> (length + 1)));
  for (int i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
    if ((byte & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte & 0x3F);
  }
  pos += static_cast<std::size_t>(length);
  return cp;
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
    const std::size_t start = pos;
    const char32_t c = nextCodePoint(text, pos);
    if (!isDecimalDigit(c)) {
      finishPiece();
      continue;
    }
    if (c > 0x7F) pieceIsAscii = false;
    piece.append(text.substr(start, pos - start));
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
