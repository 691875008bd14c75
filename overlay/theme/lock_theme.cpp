// The glass view's background layers and the text colours chosen from the appearance settings.
#include "theme/lock_theme.h"

#include <algorithm>

#include "core/json_read.h"
#include "theme/artwork_colors.h"
#include "theme/color_text.h"

namespace gp {

namespace {

const char* const kDefaultStops[] = {"#17213d", "#211c33", "#331a26"};
const std::vector<double> kStopLocations = {0, 0.39286, 0.71429};
// A percentage for the secondary text's alpha; kDefaultScrimAlpha is the same default as a
// fraction, so the two must change together.
constexpr double kDefaultDim = 30;
constexpr double kDefaultScrimAlpha = 0.3;
// Caps all three scrim stops, so even a dim of 100 lets 15 % of the background through.
constexpr double kMaxScrimAlpha = 0.85;
constexpr double kDefaultBlurRadius = 120;
constexpr double kLightBackground = 0.6;  // luminance above which text turns dark

// An empty list counts as given and yields no colours; a single element that is not a text rejects
// the whole list in favour of the defaults.
std::vector<Color> stopColors(const nlohmann::json& appearance) {
  std::vector<Color> colors;
  if (const auto* stops = arrayOf(appearance, "stops", [](const auto& e) { return e.is_string(); })) {
    for (const auto& stop : *stops) colors.push_back(colorFromText(stop.template get<std::string>()));
  } else {
    for (const char* text : kDefaultStops) colors.push_back(colorFromText(text));
  }
  return colors;
}

}  // namespace

std::optional<double> artBlurRadius(const nlohmann::json& appearance) {
  if (stringOr(appearance, "background") != "art") return std::nullopt;
  // A negative radius becomes 0, which still means artwork, only unblurred; none is kept for the
  // other backgrounds.
  return std::max(numberOf(appearance, "backgroundBlur").value_or(kDefaultBlurRadius), 0.0);
}

LockTheme::LockTheme(View& view)
    : gradient_(std::make_shared<GradientLayer>()),
      picture_(std::make_shared<Layer>()),
      scrim_(std::make_shared<GradientLayer>()) {
  view.setWantsLayer(true);
  Layer* layer = view.layer();
  // Clips the artwork picture, whose frame is larger than the view in art mode.
  if (layer) layer->masksToBounds = true;
  gradient_->startPoint = {0, 1};
  gradient_->endPoint = {1, 0};
  scrim_->startPoint = {0, 0.59};
  scrim_->endPoint = {1, 0.41};
  picture_->contentsGravity = ContentsGravity::resizeAspectFill;
  if (layer) {
    // Inserting at 0 to 2 keeps this back-to-front order and leaves sublayers the view already has
    // in front.
    layer->insertSublayer(gradient_, 0);
    layer->insertSublayer(picture_, 1);
    layer->insertSublayer(scrim_, 2);
  }
}

void LockTheme::apply(const nlohmann::json& appearance, const ThemeArtwork& artwork, const std::string& imageKey,
                      const Rect& bounds) {
  Transaction::begin();
  Transaction::setDisableActions(true);
  // Set on every call, since neither height nor position is part of the key checked below.
  gradient_->frame = bounds;
  scrim_->frame = bounds;
  // The blurred artwork overhangs the view so that its soft edges fall outside the glass.
  const bool art = stringOr(appearance, "background") == "art";
  // For 360 by 190 at the origin this gives 432 by 228 at (-36, -19).
  picture_->frame = art ? bounds.insetBy(-0.1 * bounds.width, -0.1 * bounds.height) : bounds;
  // The picture itself is not compared: new pixels under an equal `imageKey` are not shown until
  // the key, appearance or width changes.
  if (signature_.update(canonicalJson(appearance), imageKey, bounds.width)) recompute(appearance, artwork);
  Transaction::commit();
}

// Resets what an earlier mode left behind, then sets the base gradient and scrim for every mode,
// so each early return below leaves a complete background.
void LockTheme::recompute(const nlohmann::json& appearance, const ThemeArtwork& artwork) {
  const auto dim = numberOf(appearance, "backgroundDim");
  picture_->contents.reset();
  picture_->contentsBlur = 0;
  scrim_->colors.reset();
  foreground_ = Color::white();
  // The default dim of 30 gives 0.62 - 0.06 = 0.56. The result is not clamped.
  secondary_ = Color::white().withAlpha(0.62 - dim.value_or(kDefaultDim) / 500);

  const std::string_view mode = stringOr(appearance, "background", "gradient");

  gradient_->colors = stopColors(appearance);
  gradient_->locations = kStopLocations;

  // A dim of 70 gives stops of 0.7, 0.7 and 0.85; -20 gives 0, 0 and 0.15.
  double scrimAlpha = dim ? std::min(*dim / 100, kMaxScrimAlpha) : kDefaultScrimAlpha;
  scrimAlpha = std::max(scrimAlpha, 0.0);
  scrim_->colors = std::vector<Color>{Color::black(scrimAlpha), Color::black(scrimAlpha),
                                      Color::black(std::min(scrimAlpha + 0.15, kMaxScrimAlpha))};
  scrim_->locations = std::vector<double>{0, 0.4, 1};

  if (mode == "solid") {
    const Color solid = colorFromText(stringOr(appearance, "backgroundColor", "#1f2a24"));
    gradient_->colors = std::vector<Color>{solid, solid};
    gradient_->locations = std::vector<double>{0, 1};
    const auto device = solid.toDeviceRGB();
    if (!device) return;
    const double luminance = 0.299 * device->red + 0.587 * device->green + 0.114 * device->blue;
    // Judged on the colour before the scrim darkens it. The comparison is strict: "153,153,153"
    // lands on 0.6 and keeps white text.
    if (luminance > kLightBackground) {
      foreground_ = Color::white(0.09, 1);
      secondary_ = Color::white(0.09, 0.6);
    }
    return;
  }

  const Image& picture = artwork.picture;
  // Holds for "colours" too: without a picture the average is not read and the base gradient
  // stays.
  if (!picture || picture->width <= 0 || picture->height <= 0) return;

  if (mode == "art") {
    // Blurred where the artwork was decoded; while a picture for a new radius is being made, the
    // one made before stays.
    picture_->contents = artwork.blurred;
  } else if (mode == "colours") {
    const auto& average = artwork.average;
    if (!average) return;
    gradient_->locations = std::vector<double>{0, 0.8};
    // An average red of 0.5 becomes 0.325 at the start and 0.15 at the end.
    gradient_->colors =
        std::vector<Color>{Color::sRGB(0.65 * average->red, 0.65 * average->green, 0.65 * average->blue),
                           Color::sRGB(0.3 * average->red, 0.3 * average->green, 0.3 * average->blue)};
  }
}

}  // namespace gp
