#include "core/hide.h"

#include "core/overlay.h"

namespace gp {

void hide(Overlay& overlay) {
  overlay.panel.orderOut();
  if (overlay.space) {
    overlay.space->close();
    overlay.space.reset();
  }
}

}  // namespace gp
