#pragma once
#include <map>
#include <memory>
#include <vector>

#include "platform/base/image.h"
#include "platform/drawing/blurred_picture_cache.h"
#include "platform/drawing/pixel_rect.h"
#include "platform/drawing/scene_key.h"
#include "platform/drawing/view.h"

// Cairo's context, declared as cairo.h declares it, so that users of this header need not see Cairo.
typedef struct _cairo cairo_t;

namespace gp {

class LaidOutText;

// Keeps the composited frame between passes and redraws only what changed, as layer-based
// toolkits do. Everything beneath the texts is one kept picture, redrawn only when what it shows
// changes; each text keeps its laid-out glyphs until its text, fonts or size change. A pass that
// changes the texts alone puts the kept background back under the changed texts and draws them
// again there; when only some of a text's words change colour, only where those words lie. The
// frame looks the same as composite() would draw it.
class RetainedCompositor {
 public:
  RetainedCompositor();
  ~RetainedCompositor();
  RetainedCompositor(const RetainedCompositor&) = delete;
  RetainedCompositor& operator=(const RetainedCompositor&) = delete;

  // Brings the frame up to date with the scene at `scale` and answers the part that changed:
  // empty when the pass changed nothing visible, the whole frame when its size changed.
  PixelRect update(const View& root, double scale);
  const Bitmap& frame() const { return frame_; }

 private:
  // A text field as the last pass placed it: where its pixels go, what its glyphs depend on
  // (the frame's matrix included) and the colours of its runs.
  struct PlacedText {
    const TextField* field = nullptr;
    PixelRect box;
    SceneKey shape;
    std::vector<Color> colours;
  };
  struct KeptLayout {
    SceneKey shape;
    std::unique_ptr<LaidOutText> text;
  };

  void redrawAll(const View& root, double scale);
  void redrawTextsIn(const View& root, double scale, const PixelRect& area);
  std::vector<PlacedText> placeTexts(const View& root, double scale) const;
  PixelRect changeBetween(const PlacedText* now, const PlacedText* before) const;
  const LaidOutText& laidOut(cairo_t* cr, const PlacedText& placed);

  SceneKey baseKey_;
  bool textsOnTop_ = true;
  Bitmap base_;   // everything but the texts
  Bitmap frame_;  // the base with the texts drawn over it
  std::vector<PlacedText> placed_;
  std::map<const TextField*, KeptLayout> layouts_;
  BlurredPictureCache blurs_;  // the background's blurred pictures, blurred again only when they change
};

}  // namespace gp
