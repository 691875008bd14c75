#pragma once
// How labels draw their text: runs cut to the label's lines, laid out with Pango, each run's
// glyphs in its own colour. A laid-out text keeps its glyphs, so that a text whose words only
// change colour (the active words of a karaoke line) is drawn again without laying it out anew,
// and only where those words lie.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/drawing/pixel_rect.h"
#include "platform/drawing/view.h"

namespace gp {

struct TextStyle {
  double width = 0;
  int maximumLines = 0;  // 0: no limit
  bool truncatesTail = true;
  bool centered = false;
};

// A text laid out in a label's bounds under a context's matrix (the label's own coordinates, y
// upwards), drawn from the top of the bounds and clipped to them. Drawn on a context with that
// same matrix, it looks as if it had been laid out there.
class LaidOutText {
 public:
  LaidOutText(cairo_t* cr, std::vector<TextRun> runs, const Rect& bounds, const TextStyle& style,
              bool centreVertically);
  ~LaidOutText();
  LaidOutText(const LaidOutText&) = delete;
  LaidOutText& operator=(const LaidOutText&) = delete;

  // Draws the glyphs, run i in colours[i] (the runs' own colours where `colours` has none);
  // within `area` only (device pixels), when given, where it skips the glyphs outside it.
  void draw(cairo_t* cr, const std::vector<Color>& colours, const PixelRect* area = nullptr) const;

  // The device pixels that run i's glyphs may touch, under the matrix the text was laid out with;
  // empty for a run that shows nothing.
  PixelRect pixelsOfRun(std::size_t run) const;

 private:
  // The glyphs of one shaped item, all of one run.
  struct Piece {
    PangoGlyphItem* glyphs;  // owned by the layout
    double x;
    double baseline;
    std::size_t run;
    PixelRect pixels;
  };

  void placeOrigin(cairo_t* cr) const;

  std::vector<TextRun> runs_;  // as cut to the lines shown
  Rect bounds_;
  double centring_ = 0;
  PangoLayout* layout_ = nullptr;
  std::vector<Piece> pieces_;
};

// The runs a label shows (its attributed runs, else its text in its font and colour), as the
// layout takes them: valid UTF-8 without NULs, empty runs dropped.
std::vector<TextRun> labelRuns(const TextField& field);

// The colours of labelRuns(field), one per run, cheaper than the runs themselves.
std::vector<Color> labelColours(const TextField& field);

// The style a label's text is laid out in.
TextStyle labelStyle(const TextField& field);

// Lays out and draws a text in one go.
void drawText(cairo_t* cr, std::vector<TextRun> runs, const Rect& bounds, const TextStyle& style,
              bool centreVertically);

// Runs made ready for the layout (see labelRuns).
void prepareRuns(std::vector<TextRun>& runs);

}  // namespace gp
