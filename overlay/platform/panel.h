#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "geometry.h"
#include "presenter.h"
#include "view.h"

namespace gp {

// The overlay window: a borderless panel whose frame equals its content rectangle, that never
// takes focus. Geometry is in global screen coordinates (origin lower left, y upwards).
class Panel {
 public:
  Panel(Rect contentRect, Presenter& presenter);
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  void setContentView(View& view) { contentView_ = &view; }
  View* contentView() const { return contentView_; }

  const Rect& frame() const { return frame_; }
  // Keeps the lower-left corner in place.
  void setContentSize(Size size);
  // Runs didMove before returning whenever the origin changes.
  void setFrameOrigin(Point origin);
  bool isVisible() const { return visible_; }
  void orderFrontRegardless();
  void orderOut();

  bool ignoresMouseEvents() const { return ignoresMouse_; }
  void setIgnoresMouseEvents(bool ignores);
  bool isMovableByWindowBackground() const { return movable_; }
  void setMovableByWindowBackground(bool movable);

  std::uint64_t windowNumber() const { return presenter_.windowNumber(); }
  std::optional<Rect> mainScreenFrame() const { return presenter_.mainScreenFrame(); }

  // Observer of the panel's moves, by the user or by the program.
  std::function<void()> didMove;

  // Input from the presenter. A press at a point in content coordinates runs the action of the
  // topmost visible button there and answers true; answers false when no button is there, so
  // the presenter may start a drag when the panel is movable by its background.
  bool pressAt(Point inContent);
  // The user dragged the panel's origin here.
  void userMovedTo(Point origin) { setFrameOrigin(origin); }

 private:
  Presenter& presenter_;
  View* contentView_ = nullptr;
  Rect frame_;
  bool visible_ = false;
  bool ignoresMouse_ = false;
  bool movable_ = false;
};

}  // namespace gp
