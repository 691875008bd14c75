// Builds the overlay's object graph, hidden and empty, as the program starts.
#include "host/overlay.h"

#include "host/preview.h"

namespace gp {

namespace {

constexpr Rect kInitialPanel{0, 0, 560, 160};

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

void setUpCloseButton(Button& button, const PreviewActions& actions) {
  button.title = "\u00D7";
  button.action = [&actions] { actions.closePreview(); };
  button.bordered = false;
  button.font = {18, FontWeight::medium};
  button.toolTip = "Close preview";
  button.accessibilityLabel = "Close preview";
  button.setHidden(true);
}

// The glass is layer-backed with rounded corners before the theme puts its layers beneath.
GlassView& roundedGlass(GlassView& glass) {
  glass.setWantsLayer(true);
  glass.layer()->cornerRadius = 20;
  return glass;
}

}  // namespace

Overlay::Overlay(Platform& platformIn, Presenter& presenter, bool lockedAtStart, std::string spacesLibrary)
    : platform(platformIn),
      panel(kInitialPanel, presenter),
      glass(Rect{0, 0, kInitialPanel.width, kInitialPanel.height}),
      theme(roundedGlass(glass)),
      art(Rect{20, 90, 48, 48}),
      locked(lockedAtStart),
      spacesLibraryPath(std::move(spacesLibrary)) {
  panel.setContentView(glass);
  panel.setIgnoresMouseEvents(true);
  // The panel's moves are observed for its whole life; the handler tells the user's from ours.
  panel.didMove = [this] { onPanelMoved(*this); };

  glass.addSubview(vinyl);
  glass.addSubview(art);
  setUpSpindle(spindle);
  glass.addSubview(spindle);

  label(title, glass, 18, FontWeight::semibold);
  label(artist, glass, 13, FontWeight::regular);
  label(lyric, glass, 22, FontWeight::semibold);
  artist.textColor = Color::white().withAlpha(0.55);  // the system's secondary label colour
  lyric.alignment = TextAlignment::center;

  setUpCloseButton(closeButton, previewActions);
  glass.addSubview(closeButton);
}

}  // namespace gp
