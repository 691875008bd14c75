#include "host/user_actions.h"

#include "core/overlay.h"
#include "host/drag.h"
#include "host/preview.h"

namespace gp {

void connectUserActions(Overlay& overlay) {
  // The panel's moves are observed for its whole life; the handler tells the user's from ours.
  overlay.panel.didMove = [&overlay] { onPanelMoved(overlay); };
  overlay.closeButton.action = [&overlay] { closePreview(overlay); };
}

}  // namespace gp
