#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/base/image.h"

namespace gp {

enum class ContentsGravity { resize, resizeAspectFill };

// A retained layer: frame in its owner's coordinates, drawn by the compositor beneath the
// owning view's own drawing and its subviews. Sublayers are drawn back (index 0) to front.
class Layer {
 public:
  virtual ~Layer() = default;

  Rect frame;
  double cornerRadius = 0;
  bool masksToBounds = false;
  double borderWidth = 0;
  Color borderColor = Color::black();
  std::optional<Color> backgroundColor;
  Image contents;
  ContentsGravity contentsGravity = ContentsGravity::resize;
  // A Gaussian blur of the contents, its sigma in the contents' own pixels (0: none). The
  // compositor blurs at the size the contents are drawn, so a large image costs no more.
  double contentsBlur = 0;
  std::vector<std::shared_ptr<Layer>> sublayers;

  void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
    if (index > sublayers.size()) index = sublayers.size();
    sublayers.insert(sublayers.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
  }
};

// An axial gradient in the layer's unit coordinates: (0, 0) bottom left, (1, 1) top right.
// No colours draws nothing; colours without locations are spread evenly.
class GradientLayer : public Layer {
 public:
  std::optional<std::vector<Color>> colors;
  std::optional<std::vector<double>> locations;
  Point startPoint{0.5, 1};
  Point endPoint{0.5, 0};
};

// Groups layer changes so that they show together, in one repaint, without animation. On X11 and
// headless all three methods do nothing: the compositor paints the whole scene when the panel is
// ordered front, so every change made between two paints already shows at once, and nothing
// animates.
class Transaction {
 public:
  static void begin() {}
  static void setDisableActions(bool) {}
  static void commit() {}
};

}  // namespace gp
