#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/base/image.h"
#include "platform/drawing/layer.h"
#include "platform/drawing/view.h"
#include "theme/artwork_colors.h"
#include "theme/change_key.h"

namespace gp {

// The blur radius of the art background (relative to a 1040-pixel-wide picture); none when the
// background is not the artwork.
std::optional<double> artBlurRadius(const nlohmann::json& appearance);

// Paints the glass view's background from the appearance settings (three layers beneath the
// view's content: base gradient, artwork picture, dimming scrim) and chooses the text colours
// and the lyric's highlight colour. Costly work runs only when its change key changes.
class LockTheme {
 public:
  explicit LockTheme(View& view);
  LockTheme(const LockTheme&) = delete;
  LockTheme& operator=(const LockTheme&) = delete;

  // `imageKey` names the artwork: the work that depends on it is done again only when it changes.
  void apply(const nlohmann::json& appearance, const ThemeArtwork& artwork, const std::string& imageKey,
             const Rect& bounds);
  // The same for an artwork sampled here: `picture`, when given, is a smaller copy of `image` for
  // the artwork picture; the colours are always sampled from `image` itself.
  void apply(const nlohmann::json& appearance, const Image& image, const std::string& imageKey, const Rect& bounds,
             const Image& picture = nullptr) {
    apply(appearance, themeArtworkOf(image, picture, artBlurRadius(appearance)), imageKey, bounds);
  }
  Color highlight(const nlohmann::json& appearance, const Rect& bounds);

  const Color& foreground() const { return foreground_; }
  const Color& secondary() const { return secondary_; }

  // The layers, for the compositor's tests and for inspection.
  const GradientLayer& gradientLayer() const { return *gradient_; }
  const Layer& pictureLayer() const { return *picture_; }
  const GradientLayer& scrimLayer() const { return *scrim_; }

 private:
  std::shared_ptr<GradientLayer> gradient_;
  std::shared_ptr<Layer> picture_;
  std::shared_ptr<GradientLayer> scrim_;
  void recompute(const nlohmann::json& appearance, const ThemeArtwork& artwork);

  ChangeKey signature_;
  Color foreground_ = Color::white();
  Color secondary_ = Color::white().withAlpha(0.62);
  ChangeKey highlightKey_;
  Color highlightFill_ = Color::white();
};

}  // namespace gp
