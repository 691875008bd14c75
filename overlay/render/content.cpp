#include "render/content.h"

#include <string>

#include "core/json_read.h"
#include "core/overlay.h"
#include "platform/base/base64.h"
#include "platform/base/unicode.h"
#include "platform/images/image_decoder.h"
#include "platform/images/image_halving.h"
#include "render/render_pass.h"
#include "theme/artwork_colors.h"
#include "theme/lock_theme.h"

namespace gp {

namespace {

// The glass's margin at the left and right, and above the lyric when no track block shows.
constexpr double kSideMargin = 21.25;

// The track block at the top: the artwork (or the disc) at the left, title over artist beside it.
constexpr double kArtSide = 47.5;
constexpr double kDiscSide = 67.5;
constexpr double kTrackTopMargin = 21.25;
constexpr double kLoneDiscTopMargin = 11.25;  // the disc without a lyric line sits higher
constexpr double kArtCornerRadius = 8.75;
constexpr double kDiscLabelInset = 18.125;  // the artwork as the disc's round label, 31.25 across
constexpr double kSpindleSide = 5;
constexpr double kTextGap = 13.75;          // between the track image and the texts
constexpr double kTextRightMargin = 36.25;  // keeps the texts clear of the close button
constexpr double kTitleHeight = 24;
constexpr double kArtistHeight = 18;
constexpr double kTitleBaseBelowCentre = 3;  // title over artist, meeting just below the image's centre

// The lyric: two lines below the track block.
constexpr double kLyricHeight = 57.5;
constexpr double kLyricGap = 20;
constexpr double kInactiveWordAlpha = 0.32;

// The preview's close button in the top right corner.
constexpr double kCloseButtonSide = 18;
constexpr double kCloseButtonRightMargin = 14;
constexpr double kCloseButtonTopMargin = 10;

// The glass border: stronger on white text, fainter on dark text.
constexpr double kBorderWidth = 1.25;
constexpr double kBorderAlphaOnWhiteText = 0.14;
constexpr double kBorderAlphaOnDarkText = 0.08;

// The track image's side and the track block's top margin.
double trackImageSize(const PassValues& pass) { return pass.vinyl ? kDiscSide : kArtSide; }
double trackTopMargin(const PassValues& pass) {
  return pass.vinyl && pass.lineEmpty() ? kLoneDiscTopMargin : kTrackTopMargin;
}

// The artwork is shown and blurred from a copy of at least this many pixels a side, more than the
// panel's picture takes at scale 2: a large artwork costs what a small one does to draw.
constexpr int kArtworkPictureSide = 1024;

// True while a pass hands an artwork to the worker: work that ends at once (done inline) needs
// no pass of its own, the running one draws it.
bool takingArtwork = false;

// The artwork text decoded, halved and sampled (on the worker).
ThemeArtwork decodedArtwork(const std::string& text) {
  auto bytes = decodeBase64(text);
  Image pixels = bytes ? decodeImage(*bytes) : nullptr;
  bytes.reset();
  return themeArtworkOf(pixels, halvedDownTo(pixels, kArtworkPictureSide));
}

// The artwork's look is made on the worker: its text is decoded, halved and sampled only when it
// changes, and its picture blurred again only when the art background's radius changes too. A
// text that fails is not tried again until it changes, since it is remembered before decoding.
// Until the new look is ready the panel keeps the previous one; once it is, the newest state is
// drawn again. A result for a text or radius that is no longer the state's is dropped.
void takeArtwork(Overlay& overlay, std::optional<double> blurRadius) {
  std::string_view text = stringOr(overlay.state, "artwork");
  if (text == overlay.artwork && blurRadius == overlay.artworkBlurRadius) return;
  const bool decoded = text == overlay.artworkShown && text == overlay.artwork;
  overlay.artwork = text;
  overlay.artworkBlurRadius = blurRadius;
  auto wanted = std::make_shared<const std::string>(text);
  // When only the radius changed, the work starts from the picture and colour shown now.
  ThemeArtwork shown{overlay.art.image, overlay.artworkAverage, nullptr};
  takingArtwork = true;
  overlay.background->submit([&overlay, wanted, blurRadius, decoded, shown]() -> std::function<void()> {
    // The full-size pixels end on the worker: the main thread gets the smaller picture and what
    // is made of it.
    ThemeArtwork look = decoded ? shown : decodedArtwork(*wanted);
    look.blurred = blurRadius ? blurredArtPicture(look.picture, *blurRadius) : nullptr;
    return [&overlay, wanted, blurRadius, look = std::move(look)]() mutable {
      if (*wanted != overlay.artwork || blurRadius != overlay.artworkBlurRadius) return;
      // No picture before and none now: nothing to draw again.
      const bool unchanged = !look.picture && !overlay.art.image;
      overlay.artworkShown = *wanted;
      overlay.artworkAverage = look.average;
      overlay.artworkBlurred = std::move(look.blurred);
      overlay.art.image = std::move(look.picture);
      ++overlay.artworkLooks;
      if (!takingArtwork && !unchanged) render(overlay);
    };
  });
  takingArtwork = false;
}

// The theme puts its layers beneath the glass's content the first time a pass lays it out.
LockTheme& themeOf(Overlay& overlay) {
  if (!overlay.theme) overlay.theme = std::make_shared<LockTheme>(overlay.glass);
  return *overlay.theme;
}

const nlohmann::json& appearanceOf(const nlohmann::json& state) {
  static const nlohmann::json empty = nlohmann::json::object();
  const auto* appearance = member(state, "appearance");
  return appearance && appearance->is_object() ? *appearance : empty;
}

// The line as words, each in the highlight colour when active and dimmed otherwise, when the
// words join exactly (as Unicode text) to the line.
void highlightWords(Overlay& overlay, const PassValues& pass) {
  const auto* words = arrayOfObjects(overlay.state, "highlightWords");
  if (!words) return;
  std::string joined;
  for (const auto& word : *words) joined += stringOr(word, "text");
  if (!equalNFC(joined, pass.line)) return;
  std::vector<TextRun> runs;
  runs.reserve(words->size());
  for (const auto& word : *words) {
    Color color =
        boolOr(word, "active", false) ? overlay.lyric.textColor : Color::white().withAlpha(kInactiveWordAlpha);
    runs.push_back({std::string(stringOr(word, "text")), overlay.lyric.font, color});
  }
  overlay.lyric.setAttributedStringValue(std::move(runs));
}

}  // namespace

void fillContent(Overlay& overlay, const PassValues& pass) {
  overlay.title.setStringValue(std::string(stringOr(overlay.state, "title")));
  overlay.artist.setStringValue(std::string(stringOr(overlay.state, "artist")));
  overlay.lyric.setStringValue(std::string(pass.line));

  overlay.title.setHidden(!pass.showTrack);
  overlay.artist.setHidden(!pass.showTrack);
  overlay.art.setHidden(!pass.showTrack);
  overlay.lyric.setHidden(pass.lineEmpty());

  // Decoded whatever showTrack says: the theme uses the image even when the track is hidden.
  takeArtwork(overlay, artBlurRadius(appearanceOf(overlay.state)));

  bool disc = pass.showTrack && pass.vinyl;
  overlay.vinyl.setHidden(!disc);
  overlay.spindle.setHidden(!disc);
}

void layOutContent(Overlay& overlay, const PassValues& pass, Size size) {
  const double W = size.width;
  const double H = size.height;
  const nlohmann::json& appearance = appearanceOf(overlay.state);

  // Theme and text colours.
  LockTheme& theme = themeOf(overlay);
  theme.apply(appearance, ThemeArtwork{overlay.art.image, overlay.artworkAverage, overlay.artworkBlurred},
              std::to_string(overlay.artworkLooks), {0, 0, W, H});
  const Color& foreground = theme.foreground();
  overlay.title.textColor = foreground;
  overlay.lyric.textColor = foreground;
  overlay.artist.textColor = theme.secondary();
  overlay.closeButton.contentTintColor = foreground;

  // Track image, disc and spindle.
  const double s = trackImageSize(pass);
  const double m = trackTopMargin(pass);
  overlay.art.setFrame({kSideMargin, H - m - s, s, s});
  overlay.vinyl.setFrame(overlay.art.frame());
  const Rect& disc = overlay.vinyl.frame();
  overlay.spindle.setFrame(
      {disc.midX() - kSpindleSide / 2, disc.midY() - kSpindleSide / 2, kSpindleSide, kSpindleSide});
  overlay.art.setWantsLayer(true);
  overlay.art.layer()->masksToBounds = true;
  overlay.art.layer()->cornerRadius = kArtCornerRadius;
  // In the disc style the artwork is the disc's round label, centred on it.
  if (pass.vinyl) {
    overlay.art.setFrame(disc.insetBy(kDiscLabelInset, kDiscLabelInset));
    overlay.art.layer()->cornerRadius = overlay.art.frame().width / 2;
  }

  overlay.closeButton.setFrame({W - kCloseButtonRightMargin - kCloseButtonSide,
                                H - kCloseButtonTopMargin - kCloseButtonSide, kCloseButtonSide, kCloseButtonSide});

  // Texts: title over artist, centred on the track image; the lyric below the track block.
  overlay.title.maximumNumberOfLines = 1;
  overlay.artist.maximumNumberOfLines = 1;
  const double textX = kSideMargin + s + kTextGap;
  const double textWidth = W - textX - kTextRightMargin;
  const double textBase = H - m - s / 2 - kTitleBaseBelowCentre;
  overlay.title.setFrame({textX, textBase, textWidth, kTitleHeight});
  overlay.artist.setFrame({textX, textBase - kArtistHeight, textWidth, kArtistHeight});
  const double lyricTop = pass.showTrack ? s + m + kLyricGap : kSideMargin;
  overlay.lyric.setFrame({kSideMargin, H - lyricTop - kLyricHeight, W - 2 * kSideMargin, kLyricHeight});

  overlay.lyric.textColor = theme.highlight(appearance, overlay.lyric.bounds());
  highlightWords(overlay, pass);

  Layer* glassLayer = overlay.glass.layer();
  if (glassLayer) {
    glassLayer->borderWidth = kBorderWidth;
    glassLayer->borderColor =
        foreground.withAlpha(foreground == Color::white() ? kBorderAlphaOnWhiteText : kBorderAlphaOnDarkText);
  }
}

}  // namespace gp
