/*
 * Ends shell routing and clears the grace timer and the space where set, so a second call finds
 * neither.
 */
#include "core/hide.h"

#include "core/overlay.h"

namespace gp {

void hide(Overlay& overlay) {
  overlay.panel.orderOut();
  overlay.route.routeToShell(false);
  if (overlay.shellGrace) {
    overlay.shellGrace->cancel();
    overlay.shellGrace.reset();
  }
  if (overlay.space) {
    overlay.space->close();
    overlay.space.reset();
  }
}

}  // namespace gp
