#include "host/drag.h"

#include <chrono>
#include <cmath>

#include "core/emit.h"
#include "core/overlay.h"

namespace gp {

using namespace std::chrono_literals;

namespace {
constexpr auto kDragProtection = 300ms;
constexpr auto kPositionReportDelay = 150ms;

// Keeps a position fraction in [0, 1]; a value that is not a number becomes 1.
double clampFraction(double value) { return std::fmax(std::fmin(value, 1.0), 0.0); }
}  // namespace

void onPanelMoved(Overlay& overlay) {
  Panel& panel = overlay.panel;
  if (overlay.placing || !panel.isVisible() || !panel.isMovableByWindowBackground()) return;
  // Without any screen there is nothing to measure the position against.
  auto screen = panel.mainScreenFrame();
  if (!screen) return;
  const Rect& frame = panel.frame();
  double x = clampFraction((frame.midX() - screen->minX()) / screen->width);
  double y = clampFraction((frame.midY() - screen->minY()) / screen->height);
  overlay.state["positionX"] = x;
  overlay.state["positionY"] = y;
  overlay.dragUntil = overlay.platform.now() + kDragProtection;
  overlay.moveTimer.reset();  // dropping a timer cancels it
  overlay.moveTimer = overlay.platform.startTimer(kPositionReportDelay, [&overlay, x, y] {
    emit(overlay.platform, {{"position", {{"x", x}, {"y", y}}}});
  });
}

}  // namespace gp
