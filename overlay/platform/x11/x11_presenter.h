#pragma once
#include <memory>

#include "platform/drawing/presenter.h"

namespace gp {

// The panel as a real X11 window: override-redirect, 32-bit ARGB, never focused; click-through
// as an empty input shape; dragged by the program itself on button press and motion. Its
// events are served on the main thread's GLib main context. None when no display can be opened.
std::unique_ptr<Presenter> makeX11Presenter();

}  // namespace gp
