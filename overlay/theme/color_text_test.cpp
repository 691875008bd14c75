#include "theme/color_text.h"

#include <gtest/gtest.h>

namespace gp {
namespace {

struct ColorCase {
  std::string text;
  double red, green, blue;
};

void PrintTo(const ColorCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

constexpr double kFallbackRed = 0.08, kFallbackGreen = 0.1, kFallbackBlue = 0.15;

class ColorTextTest : public testing::TestWithParam<ColorCase> {};

TEST_P(ColorTextTest, ReadsComponents) {
  const ColorCase& c = GetParam();
  const Color color = colorFromText(c.text);
  EXPECT_EQ(color.space, ColorSpace::sRGB);
  EXPECT_FALSE(color.isPattern());
  EXPECT_DOUBLE_EQ(color.red, c.red);
  EXPECT_DOUBLE_EQ(color.green, c.green);
  EXPECT_DOUBLE_EQ(color.blue, c.blue);
  EXPECT_EQ(color.alpha, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ColorTextTest,
    testing::Values(ColorCase{"#1f2a24", 31 / 255.0, 42 / 255.0, 36 / 255.0}, ColorCase{"#FFFFFF", 1, 1, 1},
                    ColorCase{"rgb(255, 128, 0)", 1, 128 / 255.0, 0},
                    ColorCase{"rgba(10, 20, 30, 0.5)", 10 / 255.0, 20 / 255.0, 30 / 255.0},
                    ColorCase{"#fff", kFallbackRed, kFallbackGreen, kFallbackBlue},
                    ColorCase{"#0f0", kFallbackRed, kFallbackGreen, kFallbackBlue},
                    ColorCase{"#12345678", kFallbackRed, kFallbackGreen, kFallbackBlue},
                    ColorCase{"1f2a24", 1 / 255.0, 2 / 255.0, 24 / 255.0},
                    ColorCase{"#12 456", kFallbackRed, kFallbackGreen, kFallbackBlue},
                    ColorCase{"300,0,0", 300 / 255.0, 0, 0},  // not clamped
                    ColorCase{"#+abcde", 10 / 255.0, 188 / 255.0, 222 / 255.0},
                    ColorCase{"", kFallbackRed, kFallbackGreen, kFallbackBlue},
                    // A minus sign reads only as zero; otherwise the digit runs decide.
                    ColorCase{"#-00000", 0, 0, 0}, ColorCase{"#-00001", kFallbackRed, kFallbackGreen, kFallbackBlue},
                    ColorCase{"#-1-2-3", 1 / 255.0, 2 / 255.0, 3 / 255.0},
                    // Only one sign, and never "0x".
                    ColorCase{"#++abcd", kFallbackRed, kFallbackGreen, kFallbackBlue},
                    ColorCase{"#0x1234", kFallbackRed, kFallbackGreen, kFallbackBlue},  // runs 0 and 1234 only
                    // Leading zeros; numbers after the third are ignored.
                    ColorCase{"0255 010 1 99", 1, 10 / 255.0, 1 / 255.0},
                    // A non-ASCII decimal digit joins its neighbours into one piece, which is skipped; other
                    // non-ASCII characters only separate.
                    ColorCase{"1\u0663 2 3 4", 2 / 255.0, 3 / 255.0, 4 / 255.0},
                    ColorCase{"7\u00e98\u20ac9", 7 / 255.0, 8 / 255.0, 9 / 255.0},
                    // Seven characters but more than seven bytes: not the hexadecimal form.
                    ColorCase{"#12345\u00e9", kFallbackRed, kFallbackGreen, kFallbackBlue},
                    // Malformed UTF-8 bytes separate like any other non-digit.
                    ColorCase{"1\xff"
                              "2\xc3"
                              "3",
                              1 / 255.0, 2 / 255.0, 3 / 255.0},
                    // An overlong form of a digit is malformed too, not a digit.
                    ColorCase{"1\xc0\xb1"
                              "2 3",
                              1 / 255.0, 2 / 255.0, 3 / 255.0}));

}  // namespace
}  // namespace gp
