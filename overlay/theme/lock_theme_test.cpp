#include "theme/lock_theme.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/gaussian_blur.h"
#include "theme/artwork_colors.h"
#include "theme/color_text.h"

namespace gp {
namespace {

using nlohmann::json;

const Rect kBounds{0, 0, 360, 190};

std::vector<double> alphas(const std::optional<std::vector<Color>>& colors) {
  std::vector<double> result;
  if (colors) {
    for (const auto& c : *colors) result.push_back(c.alpha);
  }
  return result;
}

std::uint32_t opaque(int r, int g, int b) {
  return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

Image filled(int width, int height, std::uint32_t pixel) {
  auto bitmap = std::make_shared<Bitmap>(width, height);
  std::fill(bitmap->pixels.begin(), bitmap->pixels.end(), pixel);
  return bitmap;
}

void expectColor(const Color& actual, double r, double g, double b, double a = 1) {
  EXPECT_NEAR(actual.red, r, 1e-9);
  EXPECT_NEAR(actual.green, g, 1e-9);
  EXPECT_NEAR(actual.blue, b, 1e-9);
  EXPECT_NEAR(actual.alpha, a, 1e-9);
}

class LockThemeTest : public testing::Test {
 protected:
  GlassView glass{kBounds};
  LockTheme theme{glass};
  const std::vector<Color> defaultStops{colorFromText("#17213d"), colorFromText("#211c33"), colorFromText("#331a26")};
  const std::vector<double> stopLocations{0, 0.39286, 0.71429};

  void apply(const json& appearance, const Image& image = nullptr, const std::string& key = "",
             const Rect& bounds = kBounds) {
    theme.apply(appearance, image, key, bounds);
  }
};

TEST_F(LockThemeTest, BuildsThreeLayersBeneathTheViewsOwn) {
  ASSERT_NE(glass.layer(), nullptr);
  EXPECT_TRUE(glass.layer()->masksToBounds);
  const auto& sublayers = glass.layer()->sublayers;
  ASSERT_EQ(sublayers.size(), 3u);
  EXPECT_EQ(sublayers[0].get(), &theme.gradientLayer());
  EXPECT_EQ(sublayers[1].get(), &theme.pictureLayer());
  EXPECT_EQ(sublayers[2].get(), &theme.scrimLayer());
  EXPECT_EQ(theme.gradientLayer().startPoint, (Point{0, 1}));
  EXPECT_EQ(theme.gradientLayer().endPoint, (Point{1, 0}));
  EXPECT_EQ(theme.scrimLayer().startPoint, (Point{0, 0.59}));
  EXPECT_EQ(theme.scrimLayer().endPoint, (Point{1, 0.41}));
  EXPECT_EQ(theme.pictureLayer().contentsGravity, ContentsGravity::resizeAspectFill);
  EXPECT_EQ(theme.foreground(), Color::white());
  EXPECT_EQ(theme.secondary(), Color::white().withAlpha(0.62));
}

TEST(LockThemeLayers, KeepsLayersTheViewAlreadyHasInFront) {
  View view{kBounds};
  view.setWantsLayer(true);
  auto own = std::make_shared<Layer>();
  view.layer()->sublayers.push_back(own);
  LockTheme theme{view};
  ASSERT_EQ(view.layer()->sublayers.size(), 4u);
  EXPECT_EQ(view.layer()->sublayers[3], own);
}

TEST_F(LockThemeTest, EmptyAppearanceGivesTheDefaultGradient) {
  apply(json::object());
  EXPECT_EQ(theme.gradientLayer().colors, defaultStops);
  EXPECT_EQ(theme.gradientLayer().locations, stopLocations);
  EXPECT_THAT(alphas(theme.scrimLayer().colors), testing::Pointwise(testing::DoubleNear(1e-12), {0.3, 0.3, 0.45}));
  EXPECT_EQ(theme.scrimLayer().locations, (std::vector<double>{0, 0.4, 1}));
  EXPECT_EQ(theme.foreground(), Color::white());
  expectColor(theme.secondary(), 1, 1, 1, 0.56);
  EXPECT_EQ(theme.gradientLayer().frame, kBounds);
  EXPECT_EQ(theme.scrimLayer().frame, kBounds);
  EXPECT_EQ(theme.pictureLayer().frame, kBounds);
  EXPECT_EQ(theme.pictureLayer().contents, nullptr);
}

struct DimCase {
  json dim;
  std::vector<double> scrim;
  double secondaryAlpha;
};

class DimTest : public LockThemeTest, public testing::WithParamInterface<DimCase> {};

TEST_P(DimTest, DimsScrimAndSecondaryText) {
  apply({{"backgroundDim", GetParam().dim}});
  const auto scrim = alphas(theme.scrimLayer().colors);
  ASSERT_EQ(scrim.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(scrim[i], GetParam().scrim[i], 1e-12) << i;
  EXPECT_NEAR(theme.secondary().alpha, GetParam().secondaryAlpha, 1e-12);
  EXPECT_EQ(theme.foreground(), Color::white());
}

INSTANTIATE_TEST_SUITE_P(Dims, DimTest,
                         testing::Values(DimCase{100, {0.85, 0.85, 0.85}, 0.42}, DimCase{70, {0.7, 0.7, 0.85}, 0.48},
                                         DimCase{-20, {0, 0, 0.15}, 0.66}, DimCase{"70", {0.3, 0.3, 0.45}, 0.56},
                                         DimCase{true, {0.3, 0.3, 0.45}, 0.56},
                                         // The secondary alpha is handed on unclamped.
                                         DimCase{400, {0.85, 0.85, 0.85}, 0.62 - 0.8}));

TEST_F(LockThemeTest, SolidBackgroundTurnsTextDarkOnlyOnLightColours) {
  apply({{"background", "solid"}});
  const Color standard = colorFromText("#1f2a24");
  EXPECT_EQ(theme.gradientLayer().colors, (std::vector<Color>{standard, standard}));
  EXPECT_EQ(theme.gradientLayer().locations, (std::vector<double>{0, 1}));
  EXPECT_EQ(theme.foreground(), Color::white());
  expectColor(theme.secondary(), 1, 1, 1, 0.56);

  apply({{"background", "solid"}, {"backgroundColor", "#ffffff"}});
  EXPECT_EQ(theme.foreground(), Color::white(0.09, 1));
  EXPECT_EQ(theme.secondary(), Color::white(0.09, 0.6));
  EXPECT_THAT(alphas(theme.scrimLayer().colors), testing::Pointwise(testing::DoubleNear(1e-12), {0.3, 0.3, 0.45}));

  // Luminance exactly 0.6 is not light: 0.299 r + 0.587 g + 0.114 b with r = g = b = 153/255.
  apply({{"background", "solid"}, {"backgroundColor", "153,153,153"}});
  EXPECT_EQ(theme.foreground(), Color::white());
  // Components above 1 count as they are.
  apply({{"background", "solid"}, {"backgroundColor", "0 0 1400"}});
  EXPECT_EQ(theme.foreground(), Color::white(0.09, 1));
}

TEST_F(LockThemeTest, ReadsStopsOnlyWhenAllAreTexts) {
  apply({{"stops", {"#ff0000"}}});
  EXPECT_EQ(theme.gradientLayer().colors, (std::vector<Color>{Color::sRGB(1, 0, 0)}));
  EXPECT_EQ(theme.gradientLayer().locations, stopLocations);

  apply({{"stops", {"#ff0000", 3}}});
  EXPECT_EQ(theme.gradientLayer().colors, defaultStops);

  apply({{"stops", json::array()}});
  EXPECT_EQ(theme.gradientLayer().colors, std::vector<Color>{});
  EXPECT_EQ(theme.gradientLayer().locations, stopLocations);

  apply({{"stops", "#ff0000"}});
  EXPECT_EQ(theme.gradientLayer().colors, defaultStops);
}

TEST_F(LockThemeTest, ArtGrowsThePictureFrameEvenWithoutAnImage) {
  apply({{"background", "art"}});
  EXPECT_EQ(theme.pictureLayer().frame, (Rect{-36, -19, 432, 228}));
  EXPECT_EQ(theme.pictureLayer().contents, nullptr);
  EXPECT_EQ(theme.gradientLayer().colors, defaultStops);

  // Letter case counts: "Art" is not "art".
  apply({{"background", "Art"}}, filled(8, 8, opaque(200, 50, 50)), "a");
  EXPECT_EQ(theme.pictureLayer().frame, kBounds);
  EXPECT_EQ(theme.pictureLayer().contents, nullptr);
}

TEST_F(LockThemeTest, ArtShowsTheBlurredImage) {
  // A sharp edge down the middle; the blur must soften it and keep the size.
  auto image = std::make_shared<Bitmap>(64, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) image->at(x, y) = x < 32 ? opaque(255, 0, 0) : opaque(0, 0, 255);
  }
  apply({{"background", "art"}, {"backgroundBlur", 520}}, image, "artwork");
  const Image& picture = theme.pictureLayer().contents;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 64);
  EXPECT_EQ(picture->height, 32);
  // sigma = 64 * 520 / 1040 = 32 pixels.
  EXPECT_EQ(picture->pixels, gaussianBlur(*image, 32).pixels);
  EXPECT_NE(picture->at(31, 16), image->at(31, 16));

  apply({{"background", "art"}, {"backgroundBlur", -5}}, image, "artwork");
  ASSERT_NE(theme.pictureLayer().contents, nullptr);
  EXPECT_EQ(theme.pictureLayer().contents->pixels, image->pixels);  // a negative radius is no blur
}

TEST(ArtBlurSigma, ScalesTheRadiusToTheImageWidth) {
  EXPECT_DOUBLE_EQ(artBlurSigma(520, 120), 60);
  EXPECT_DOUBLE_EQ(artBlurSigma(1040, 120), 120);
  EXPECT_DOUBLE_EQ(artBlurSigma(520, 0), 0);
}

TEST_F(LockThemeTest, RecomputesOnlyWhenAppearanceArtworkOrWidthChange) {
  const json art = {{"background", "art"}};
  const Image image = filled(16, 16, opaque(120, 80, 40));
  apply(art, image, "key");
  const Image first = theme.pictureLayer().contents;
  ASSERT_NE(first, nullptr);

  // Another height and position: only the frames move.
  const Rect taller{5, 7, 360, 300};
  apply(art, image, "key", taller);
  EXPECT_EQ(theme.pictureLayer().contents, first);
  EXPECT_EQ(theme.gradientLayer().frame, taller);
  EXPECT_EQ(theme.pictureLayer().frame, taller.insetBy(-36, -30));

  apply(art, image, "other key", taller);
  const Image second = theme.pictureLayer().contents;
  EXPECT_NE(second, first);
  apply(art, image, "other key", {0, 0, 560, 300});
  EXPECT_NE(theme.pictureLayer().contents, second);
}

TEST_F(LockThemeTest, KeepsTextColoursWhileTheKeyIsEqual) {
  const json light = {{"background", "solid"}, {"backgroundColor", "#ffffff"}};
  apply(light);
  ASSERT_EQ(theme.foreground(), Color::white(0.09, 1));
  // Equal JSON regardless of member order.
  apply(json::parse(R"({"backgroundColor":"#ffffff","background":"solid"})"), nullptr, "", {0, 0, 360, 90});
  EXPECT_EQ(theme.foreground(), Color::white(0.09, 1));
  apply(light, nullptr, "", {0, 0, 361, 90});
  EXPECT_EQ(theme.foreground(), Color::white(0.09, 1));  // recomputed, same result
  apply({{"background", "solid"}});
  EXPECT_EQ(theme.foreground(), Color::white());
}

TEST_F(LockThemeTest, ColoursWithoutCountedPixelsKeepTheBaseGradient) {
  apply({{"background", "colours"}}, filled(9, 9, opaque(0, 0, 0)), "black");
  EXPECT_EQ(theme.gradientLayer().colors, defaultStops);
  EXPECT_EQ(theme.gradientLayer().locations, stopLocations);
  apply({{"background", "colours"}}, filled(9, 9, opaque(255, 255, 255)), "white");
  EXPECT_EQ(theme.gradientLayer().colors, defaultStops);
  apply({{"background", "colours"}}, nullptr, "none");
  EXPECT_EQ(theme.gradientLayer().colors, defaultStops);
}

TEST(ArtworkSampling, ReadsEveryFourthPixelColumnByColumn) {
  std::vector<std::pair<int, int>> visited;
  forEachSampledPixel(5, 5, [&](int x, int y) { visited.emplace_back(x, y); });
  EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{0, 0}, {0, 4}, {4, 0}, {4, 4}}));
  visited.clear();
  forEachSampledPixel(4, 4, [&](int x, int y) { visited.emplace_back(x, y); });
  EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(ArtworkSampling, AveragesUnpremultipliedColoursOfCountedPixels) {
  Bitmap bitmap(5, 5);
  std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), opaque(255, 0, 0));  // never sampled
  bitmap.at(0, 0) = opaque(102, 51, 25);
  bitmap.at(0, 4) = opaque(153, 51, 26);
  bitmap.at(4, 0) = opaque(10, 10, 10);     // too dark
  bitmap.at(4, 4) = opaque(240, 240, 240);  // too light
  auto average = averageArtworkColor(bitmap);
  ASSERT_TRUE(average);
  expectColor(*average, 0.5, 0.2, 0.1);

  // Premultiplied half-transparent pixel: its colour counts, not its alpha.
  Bitmap translucent(1, 1);
  translucent.at(0, 0) = 0x80u << 24 | 0x40u << 16 | 0x20u << 8 | 0x10u;
  average = averageArtworkColor(translucent);
  ASSERT_TRUE(average);
  expectColor(*average, 0x40 / 128.0, 0x20 / 128.0, 0x10 / 128.0);
}

TEST_F(LockThemeTest, ColoursMakeATwoColourGradientFromTheAverage) {
  auto image = std::make_shared<Bitmap>(5, 5);
  image->at(0, 0) = opaque(102, 51, 25);
  image->at(0, 4) = opaque(153, 51, 26);
  apply({{"background", "colours"}}, image, "k");
  ASSERT_TRUE(theme.gradientLayer().colors);
  ASSERT_EQ(theme.gradientLayer().colors->size(), 2u);
  expectColor((*theme.gradientLayer().colors)[0], 0.325, 0.13, 0.065);
  expectColor((*theme.gradientLayer().colors)[1], 0.15, 0.06, 0.03);
  EXPECT_EQ(theme.gradientLayer().locations, (std::vector<double>{0, 0.8}));
  EXPECT_EQ(theme.pictureLayer().frame, kBounds);
  EXPECT_EQ(theme.foreground(), Color::white());
}

}  // namespace
}  // namespace gp
