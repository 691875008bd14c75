/*
 * Ordering front composites the panel's content into a kept frame.
 */
#include "headless_presenter.h"

#include "compositor.h"

namespace gp {

void HeadlessPresenter::orderFront() {
  shown_ = true;
  // Without a panel or content, the earlier frame stays.
  if (panel_ && panel_->contentView()) frame_ = composite(*panel_->contentView(), scale_);
}

}  // namespace gp
