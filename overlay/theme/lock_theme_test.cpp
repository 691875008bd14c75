#include "theme/lock_theme.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/drawing/compositor.h"
#include "platform/drawing/gaussian_blur.h"
#include "platform/images/image_halving.h"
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

// Painted back to front: the gradient, the artwork over it, the dimming scrim over both, and all
// of it within the glass's rounded corners.
TEST_F(LockThemeTest, PaintsGradientThenArtworkThenScrimWithinTheCorners) {
  glass.layer()->cornerRadius = 20;
  const Image red = filled(8, 8, opaque(255, 0, 0));
  auto centre = [&] {
    const Bitmap frame = composite(glass, 1);
    return frame.at(frame.width / 2, frame.height / 2);
  };
  apply({{"background", "art"}, {"backgroundBlur", 0}, {"backgroundDim", 0}, {"stops", {"#0000ff", "#0000ff"}}}, red,
        "red");
  const std::uint32_t undimmed = centre();
  EXPECT_GT(undimmed >> 16 & 0xFF, 240u);  // the artwork hides the blue gradient
  EXPECT_LT(undimmed & 0xFF, 16u);         // only the glass's faint veil
  apply({{"background", "art"}, {"backgroundBlur", 0}, {"backgroundDim", 50}, {"stops", {"#0000ff", "#0000ff"}}}, red,
        "red");
  const double dimmedRed = centre() >> 16 & 0xFF;  // the scrim (about half black here) darkens the artwork
  EXPECT_GT(dimmedRed, 100);
  EXPECT_LT(dimmedRed, 150);
  apply({{"background", "gradient"}, {"backgroundDim", 0}, {"stops", {"#0000ff", "#0000ff"}}}, red, "red");
  EXPECT_GT(centre() & 0xFF, 240u);
  EXPECT_EQ(composite(glass, 1).at(0, 0) >> 24, 0u);  // outside the rounded corner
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

TEST_F(LockThemeTest, ArtShowsTheArtworkBlurredWithTheRadiusOnItsWidth) {
  auto image = std::make_shared<Bitmap>(64, 32);
  for (int x = 0; x < 64; ++x) {
    for (int y = 0; y < 32; ++y) image->at(x, y) = x < 40 ? opaque(255, 0, 0) : opaque(0, 0, 255);
  }
  apply({{"background", "art"}, {"backgroundBlur", 520}}, image, "artwork");
  // Blurred by 64 * 520 / 1040 = 32 of its pixels, on a copy an eighth the size that keeps 4.
  const Image& shown = theme.pictureLayer().contents;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 8);
  EXPECT_EQ(shown->height, 4);
  EXPECT_EQ(shown->pixels, gaussianBlur(*halvedDownTo(image, 8), 4).pixels);
  EXPECT_EQ(theme.pictureLayer().contentsBlur, 0);  // nothing left for the compositor to blur

  apply({{"background", "art"}, {"backgroundBlur", -5}}, image, "artwork");
  EXPECT_EQ(theme.pictureLayer().contents, image);
  EXPECT_EQ(theme.pictureLayer().contentsBlur, 0);  // a negative radius is no blur
  apply({{"background", "gradient"}}, image, "artwork");
  EXPECT_EQ(theme.pictureLayer().contents, nullptr);
  EXPECT_EQ(theme.pictureLayer().contentsBlur, 0);
}

// Pictures of every shape, blurred on a reduced copy: never empty, and a uniform picture stays
// uniform to its edges (no dark or transparent border from the reduction or the blur).
TEST(ArtBlurSigma, BlurredPicturesOfOddShapesStayWholeAndUniform) {
  struct Case {
    int width, height;
    double radius;
  };
  const Case cases[] = {{1, 1, 120},        {1, 1024, 120},   {1024, 1, 120}, {3, 1000, 520},
                        {1024, 1024, 2000}, {1024, 256, 120}, {7, 5, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " radius " + std::to_string(c.radius));
    const std::uint32_t colour = opaque(30, 140, 220);
    const Image blurred = blurredArtPicture(filled(c.width, c.height, colour), c.radius);
    ASSERT_TRUE(blurred);
    ASSERT_GE(blurred->width, 1);
    ASSERT_GE(blurred->height, 1);
    EXPECT_LE(blurred->width, c.width);
    EXPECT_THAT(blurred->pixels, testing::Each(colour));
  }
}

// The blur radius is given for the picture, not for its pixels: the same artwork at a quarter of
// the resolution looks the same behind the glass.
TEST(ArtBlurSigma, TheSameArtworkAtAnotherResolutionLooksTheSame) {
  auto artworkAt = [](int side) {
    auto bitmap = std::make_shared<Bitmap>(side, side);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x)
        bitmap->at(x, y) = x * 4 < side * 3 && y * 2 < side ? opaque(240, 200, 40) : opaque(30, 60, 200);
    }
    return bitmap;
  };
  auto painted = [&](int side) {
    GlassView glass{kBounds};
    LockTheme theme{glass};
    theme.apply({{"background", "art"}, {"backgroundBlur", 60}, {"backgroundDim", 0}}, artworkAt(side), "a", kBounds);
    return composite(glass, 1);
  };
  const Bitmap small = painted(260);
  const Bitmap large = painted(1040);
  double squared = 0;
  for (std::size_t i = 0; i < small.pixels.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const double d = static_cast<double>((small.pixels[i] >> shift) & 0xFF) -
                       static_cast<double>((large.pixels[i] >> shift) & 0xFF);
      squared += d * d;
    }
  }
  const double psnr = 10 * std::log10(255.0 * 255.0 * 3.0 * static_cast<double>(small.pixels.size()) / squared);
  EXPECT_GT(psnr, 35);
  // And the blur is there: the sharp corner of the yellow block is soft.
  const Bitmap sharp = [&] {
    GlassView glass{kBounds};
    LockTheme theme{glass};
    theme.apply({{"background", "art"}, {"backgroundBlur", 0}, {"backgroundDim", 0}}, artworkAt(260), "a", kBounds);
    return composite(glass, 1);
  }();
  EXPECT_NE(sharp.pixels, large.pixels);
}

// Peak signal-to-noise ratio over the colour channels of two frames of one size.
double psnrOf(const Bitmap& a, const Bitmap& b) {
  double squared = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const double d =
          static_cast<double>((a.pixels[i] >> shift) & 0xFF) - static_cast<double>((b.pixels[i] >> shift) & 0xFF);
      squared += d * d;
    }
  }
  return squared == 0 ? INFINITY
                      : 10 * std::log10(255.0 * 255.0 * 3.0 * static_cast<double>(a.pixels.size()) / squared);
}

// A large artwork is blurred from a halved copy, either where it is drawn or once on a reduced
// copy that is then stretched; both must look as it did when the whole artwork was blurred at its
// own size and then drawn.
TEST(ArtBlurSigma, AHalvedCopyBlurredLooksLikeTheFullSizeBlur) {
  constexpr int kSide = 2048;
  auto artwork = std::make_shared<Bitmap>(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Hard-edged blocks over fine stripes: edges at every scale.
      const int block = (x / 300 + 2 * (y / 220)) % 5;
      artwork->at(x, y) = opaque(block * 50 + (x % 7) * 5, 255 - block * 40, (y % 5) * 40 + block * 10);
    }
  }
  const Image picture = halvedDownTo(artwork, 1024);
  ASSERT_EQ(picture->width, 1024);
  auto painted = [](const Image& contents, double sigma, double scale) {
    GlassView glass{kBounds};
    auto layer = std::make_shared<Layer>();
    layer->frame = kBounds.insetBy(-0.1 * kBounds.width, -0.1 * kBounds.height);
    layer->contentsGravity = ContentsGravity::resizeAspectFill;
    layer->contents = contents;
    layer->contentsBlur = sigma;
    glass.setWantsLayer(true);
    glass.layer()->masksToBounds = true;
    glass.layer()->insertSublayer(layer, 0);
    return composite(glass, scale);
  };
  for (double radius : {30.0, 120.0}) {
    const Image blurredAtFullSize = std::make_shared<Bitmap>(gaussianBlur(*artwork, artBlurSigma(kSide, radius)));
    for (double scale : {1.0, 2.0}) {
      SCOPED_TRACE("radius " + std::to_string(radius) + " at scale " + std::to_string(scale));
      const Bitmap before = painted(blurredAtFullSize, 0, scale);
      const Bitmap now = painted(picture, artBlurSigma(picture->width, radius), scale);
      ASSERT_EQ(before.pixels.size(), now.pixels.size());
      EXPECT_GE(psnrOf(now, before), 35);
      // The picture the theme shows: blurred once on a reduced copy and stretched.
      const Bitmap preBlurred = painted(blurredArtPicture(picture, radius), 0, scale);
      EXPECT_GE(psnrOf(preBlurred, before), 35);
    }
  }
}

TEST_F(LockThemeTest, RecomputesOnlyWhenAppearanceArtworkOrWidthChange) {
  // Not blurred, so that the picture shown is the image itself.
  const json art = {{"background", "art"}, {"backgroundBlur", 0}};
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

  // Another image under the same key is not looked at; a new key or width takes it.
  const Image other = filled(16, 16, opaque(10, 80, 40));
  apply(art, other, "key", taller);
  EXPECT_EQ(theme.pictureLayer().contents, first);
  apply(art, other, "other key", taller);
  EXPECT_EQ(theme.pictureLayer().contents, other);
  apply(art, image, "other key", taller);
  EXPECT_EQ(theme.pictureLayer().contents, other);
  apply(art, image, "other key", {0, 0, 560, 300});
  EXPECT_EQ(theme.pictureLayer().contents, image);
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

// Given a smaller copy, the picture shows the copy while the colours are still sampled from the
// artwork's own pixels.
TEST_F(LockThemeTest, APictureCopyIsShownAndTheColoursComeFromTheArtworkItself) {
  const Image artwork = filled(16, 16, opaque(200, 100, 50));
  const Image copy = filled(8, 8, opaque(20, 200, 20));
  theme.apply({{"background", "art"}, {"backgroundBlur", 104}}, artwork, "a", kBounds, copy);
  ASSERT_TRUE(theme.pictureLayer().contents);
  EXPECT_EQ(theme.pictureLayer().contents->pixels, blurredArtPicture(copy, 104)->pixels);
  theme.apply({{"background", "colours"}}, artwork, "a", kBounds, copy);
  const auto& colors = theme.gradientLayer().colors;
  ASSERT_TRUE(colors);
  EXPECT_GT((*colors)[0].red, (*colors)[0].green);  // the artwork's orange, not the copy's green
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

// The average reads a grid of every fourth pixel across and down, starting at the top left:
// colours off that grid never count, and the grid reaches the far edges.
TEST(ArtworkSampling, CountsOnlyPixelsOnTheEveryFourthGrid) {
  Bitmap bitmap(9, 9);
  std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), opaque(0, 0, 0));  // too dark: never counts
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      if (x % 4 != 0 || y % 4 != 0) bitmap.at(x, y) = opaque(255, 0, 0);  // off the grid
    }
  }
  bitmap.at(8, 8) = opaque(0, 204, 0);  // the far corner is on the grid
  auto average = averageArtworkColor(bitmap);
  ASSERT_TRUE(average);
  expectColor(*average, 0, 0.8, 0);
  bitmap.at(8, 8) = opaque(0, 0, 0);
  EXPECT_FALSE(averageArtworkColor(bitmap));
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
