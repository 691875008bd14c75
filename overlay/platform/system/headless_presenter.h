#pragma once
#include <cstdint>
#include <optional>

#include "platform/base/image.h"
#include "platform/drawing/panel.h"
#include "platform/drawing/presenter.h"
#include "platform/drawing/retained_compositor.h"

namespace gp {

// Keeps the panel in memory when there is no display: the last composited frame, whether it is
// on screen and where. It has no screen.
class HeadlessPresenter : public Presenter {
 public:
  explicit HeadlessPresenter(double scale = 1) : scale_(scale) {}
  void attach(Panel& panel) override { panel_ = &panel; }
  void orderFront() override;
  void orderOut() override { shown_ = false; }
  void frameChanged() override {}
  void mouseHandlingChanged() override {}
  std::uint64_t windowNumber() const override { return 1; }
  std::optional<Rect> mainScreenFrame() const override { return std::nullopt; }

  bool isShown() const { return shown_; }
  const Bitmap& lastFrame() const { return compositor_.frame(); }
  // The part of the frame the last orderFront changed; empty when it changed nothing.
  const PixelRect& lastChange() const { return lastChange_; }

 private:
  Panel* panel_ = nullptr;
  double scale_;
  bool shown_ = false;
  RetainedCompositor compositor_;
  PixelRect lastChange_;
};

}  // namespace gp
