#include "host/preview.h"

#include <chrono>
#include <cmath>

#include "core/emit.h"
#include "core/overlay.h"
#include "render/render_pass.h"

namespace gp {

using namespace std::chrono_literals;

namespace {
constexpr auto kPreviewDuration = 5s;
constexpr auto kDragProtection = 300ms;
constexpr auto kPositionReportDelay = 150ms;

void cancel(std::unique_ptr<Timer>& timer) {
  if (timer) {
    timer->cancel();
    timer.reset();
  }
}

// Keeps a position fraction in [0, 1]; a value that is not a number becomes 1.
double clampFraction(double value) { return std::fmax(std::fmin(value, 1.0), 0.0); }
}  // namespace

void startPreview(Overlay& overlay) {
  overlay.previewUntil = overlay.platform.now() + kPreviewDuration;
  cancel(overlay.previewTimer);
  overlay.previewTimer = overlay.platform.startTimer(kPreviewDuration, [&overlay] {
    overlay.previewUntil = distantPast;
    render(overlay);
  });
}

void endPreview(Overlay& overlay) {
  overlay.previewUntil = distantPast;
  cancel(overlay.previewTimer);
}

void closePreview(Overlay& overlay) {
  if (overlay.locked) return;
  endPreview(overlay);
  render(overlay);
  emit(overlay.platform, {{"previewClosed", true}});
}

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
  cancel(overlay.moveTimer);
  overlay.moveTimer = overlay.platform.startTimer(kPositionReportDelay, [&overlay, x, y] {
    emit(overlay.platform, {{"position", {{"x", x}, {"y", y}}}});
  });
}

}  // namespace gp
