#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/base/geometry.h"
#include "platform/drawing/presenter.h"
#include "platform/drawing/view.h"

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
  // Observer of the window server taking the shown panel off the screen without being asked.
  std::function<void()> didLeaveScreen;
  // Observer of a new window for the panel, with a new window number: the display went away and
  // another one came; the panel is shown there again if it was shown.
  std::function<void()> windowReplaced;
  // Observer of the shown panel being hidden though on top of every window (something drawn
  // above all windows covers it); it stays shown and comes back by itself when uncovered.
  std::function<void()> didHide;
  // Observer of a change of the screen's frame in points (the display's scale changed).
  std::function<void()> screenChanged;

  // Input from the presenter, at points in content coordinates. A press on the topmost visible
  // button there holds that button and answers true; answers false when no button is there, so
  // the presenter may start a drag when the panel is movable by its background. The release runs
  // the held button's action only when it happens over that button: moving off before releasing
  // cancels the click, as platform buttons do.
  bool pressAt(Point inContent);
  void releaseAt(Point inContent);
  // The user dragged the panel's origin here.
  void userMovedTo(Point origin) { setFrameOrigin(origin); }

 private:
  Button* buttonUnder(Point inContent) const;

  Presenter& presenter_;
  View* contentView_ = nullptr;
  Rect frame_;
  bool visible_ = false;
  bool ignoresMouse_ = false;
  bool movable_ = false;
  Button* pressedButton_ = nullptr;  // the button the current press started on
};

}  // namespace gp
