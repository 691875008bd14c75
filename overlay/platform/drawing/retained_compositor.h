#pragma once
#include <map>
#include <vector>

#include "platform/base/image.h"
#include "platform/drawing/blurred_picture_cache.h"
#include "platform/drawing/scene_key.h"
#include "platform/drawing/view.h"

namespace gp {

// A rectangle of a frame's pixels, rows from the top.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool isEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

// Keeps the composited frame between passes and redraws only what changed, as layer-based
// toolkits do. Everything beneath the texts is one kept picture, redrawn only when what it shows
// changes; each text is kept as its own small picture, redrawn only when its text, colours or
// size change; a pass that changes the texts alone puts the kept background back under the
// changed texts and draws them again there. The frame looks the same as composite() would draw it.
class RetainedCompositor {
 public:
  // Brings the frame up to date with the scene at `scale` and answers the part that changed:
  // empty when the pass changed nothing visible, the whole frame when its size changed.
  PixelRect update(const View& root, double scale);
  const Bitmap& frame() const { return frame_; }

 private:
  // A text field as the last pass placed it: where its pixels go and what they show.
  struct PlacedText {
    const TextField* field = nullptr;
    PixelRect box;
    SceneKey key;
  };
  struct KeptText {
    SceneKey key;
    Bitmap pixels;
  };

  void redrawAll(const View& root, double scale);
  void redrawTextsIn(const View& root, double scale, const PixelRect& area);
  std::vector<PlacedText> placeTexts(const View& root, double scale) const;
  const Bitmap& keptText(const TextField& field, const PixelRect& box, const SceneKey& key, const double* matrix);

  SceneKey baseKey_;
  bool textsOnTop_ = true;
  Bitmap base_;   // everything but the texts
  Bitmap frame_;  // the base with the texts drawn over it
  std::vector<PlacedText> placed_;
  std::map<const TextField*, KeptText> kept_;
  BlurredPictureCache blurs_;  // the background's blurred pictures, blurred again only when they change
};

}  // namespace gp
