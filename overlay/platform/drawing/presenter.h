#pragma once
#include <cstdint>
#include <optional>

#include "platform/base/geometry.h"

namespace gp {

class Panel;

// The output backend of the panel: puts the composited panel on a screen (X11) or keeps it in
// memory (headless). It reads the panel's frame, mouse settings and scene when told of a change,
// and reports the user's clicks and drags back through the panel.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void attach(Panel& panel) = 0;
  // Composite the panel's scene and show it at its frame, above other windows.
  virtual void orderFront() = 0;
  virtual void orderOut() = 0;
  virtual void frameChanged() = 0;
  virtual void mouseHandlingChanged() = 0;
  virtual std::uint64_t windowNumber() const = 0;
  // The main screen's frame in global screen coordinates (origin lower left); none without a display.
  virtual std::optional<Rect> mainScreenFrame() const = 0;
};

}  // namespace gp
