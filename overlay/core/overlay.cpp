// Builds the overlay's object graph, hidden and empty, as the program starts.
#include "core/overlay.h"

namespace gp {

namespace {

constexpr Rect kInitialPanel{0, 0, 560, 160};
constexpr double kGlassCornerRadius = 20;

// A wrapping label of at most two lines with the tail truncated, white, added on top of `parent`.
void label(TextField& field, View& parent, double size, FontWeight weight) {
  field.font = {size, weight};
  field.textColor = Color::white();
  field.maximumNumberOfLines = 2;
  field.truncatesTail = true;
  parent.addSubview(field);
}

void setUpSpindle(View& spindle) {
  spindle.setWantsLayer(true);
  Layer* layer = spindle.layer();
  layer->backgroundColor = Color::black();
  layer->cornerRadius = 2.5;
  layer->borderWidth = 1.25;
  layer->borderColor = Color::white().withAlpha(0.3);
}

// The button's look; what a click does is up to the level that handles the preview.
void setUpCloseButton(Button& button) {
  button.title = "\u00D7";
  button.bordered = false;
  button.font = {18, FontWeight::medium};
  button.toolTip = "Close preview";
  button.accessibilityLabel = "Close preview";
  button.setHidden(true);
}

}  // namespace

Overlay::Overlay(Platform& platformIn, Presenter& presenter, bool lockedAtStart, std::string spacesLibrary,
                 ShellLockScreen* shell)
    : platform(platformIn),
      route(presenter, shell ? *shell : noShell),
      panel(kInitialPanel, route),
      glass(Rect{0, 0, kInitialPanel.width, kInitialPanel.height}),
      art(Rect{20, 90, 48, 48}),
      locked(lockedAtStart),
      spacesLibraryPath(std::move(spacesLibrary)) {
  // Layer-backed with rounded corners; the theme puts its layers beneath the glass's content.
  glass.setWantsLayer(true);
  glass.layer()->cornerRadius = kGlassCornerRadius;
  panel.setContentView(glass);
  panel.setIgnoresMouseEvents(true);

  glass.addSubview(vinyl);
  glass.addSubview(art);
  setUpSpindle(spindle);
  glass.addSubview(spindle);

  label(title, glass, 18, FontWeight::semibold);
  label(artist, glass, 13, FontWeight::regular);
  label(lyric, glass, 22, FontWeight::semibold);
  artist.textColor = Color::white().withAlpha(0.55);  // the system's secondary label colour
  lyric.alignment = TextAlignment::center;

  setUpCloseButton(closeButton);
  glass.addSubview(closeButton);
}

}  // namespace gp
