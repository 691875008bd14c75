#pragma once
// Helpers for the tests that composite a scene and look at its pixels.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/drawing/compositor.h"
#include "platform/drawing/view.h"
#include "platform/images/png_writer.h"

namespace gp {

struct Rgba {
  double r, g, b, a;  // unpremultiplied, 0…255
};

// The pixel under a point given in the root's coordinates (y upwards).
inline Rgba pixelAt(const Bitmap& frame, double scale, double x, double y) {
  const int px = static_cast<int>(x * scale);
  const int py = static_cast<int>(frame.height - y * scale);
  const std::uint32_t p = frame.at(px, py);
  const double a = p >> 24;
  auto channel = [&](int shift) { return a == 0 ? 0.0 : ((p >> shift) & 0xFF) * 255.0 / a; };
  return {channel(16), channel(8), channel(0), a};
}

// The pixel in column `px`, row `py` (rows from the top).
inline Rgba pixel(const Bitmap& frame, int px, int py) { return pixelAt(frame, 1, px + 0.5, frame.height - py - 0.5); }

inline bool fullyCovered(const Rgba& p) { return p.r == 255 && p.g == 255 && p.b == 255; }

// Set GP_SCENE_DIR to look at the scenes.
inline void keep(const Bitmap& frame, const std::string& name) {
  if (const char* dir = std::getenv("GP_SCENE_DIR")) writePng(frame, std::string(dir) + "/" + name + ".png");
}

inline constexpr double kTint = 0.04 * 255;  // the glass's white veil, about 4 %

inline const std::vector<std::string> kWords = {"Shine ", "on ",    "through ", "the ",     "longest ",
                                                "night ", "until ", "the ",     "morning ", "light"};

// The overlay without track: rounded glass with a border and one lyric line, as the overlay
// lays them out. The glass's background is up to the test.
struct LyricScene {
  GlassView glass{{0, 0, 360, 112}};
  TextField lyric;

  LyricScene() {
    glass.setWantsLayer(true);
    glass.layer()->cornerRadius = 22;
    glass.layer()->masksToBounds = true;
    glass.layer()->borderWidth = 1.25;
    glass.layer()->borderColor = Color::white().withAlpha(0.14);
    lyric.setFrame({21.25, 33.25, 317.5, 57.5});
    lyric.font = {22, FontWeight::semibold};
    lyric.alignment = TextAlignment::center;
    lyric.maximumNumberOfLines = 2;
    glass.addSubview(lyric);
  }
  void setWords(const std::vector<std::string>& words, const std::vector<Color>& colors) {
    std::vector<TextRun> runs;
    for (std::size_t i = 0; i < words.size(); ++i) runs.push_back({words[i], lyric.font, colors[i % colors.size()]});
    lyric.setAttributedStringValue(runs);
  }
};

}  // namespace gp
