/*
 * Composites an attached panel's content in memory when it is ordered front.
 */
#include "platform/system/headless_presenter.h"

namespace gp {

void HeadlessPresenter::orderFront() {
  shown_ = true;
  if (panel_ && panel_->contentView()) lastChange_ = compositor_.update(*panel_->contentView(), scale_);
}

}  // namespace gp
