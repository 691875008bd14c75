/*
 * Keeps preview mode as a deadline in `previewUntil` plus one timer that clears it and renders;
 * the close button ends both early.
 */
#include "host/preview.h"

#include <chrono>

#include "core/emit.h"
#include "core/overlay.h"
#include "render/render_pass.h"

namespace gp {

using namespace std::chrono_literals;

namespace {
constexpr auto kPreviewDuration = 5s;

void cancel(std::unique_ptr<Timer>& timer) {
  if (timer) {
    timer->cancel();
    timer.reset();
  }
}

}  // namespace

void startPreview(Overlay& overlay) {
  overlay.previewUntil = overlay.platform.now() + kPreviewDuration;
  // A timer left from an earlier start would end the extended preview too soon: started at 0 s and
  // again at 2 s, it must last until 7 s, not 5 s.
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

}  // namespace gp
