#pragma once

namespace gp {

struct Overlay;

// Starts or extends the 5-second preview mode; its timer ends it and renders.
void startPreview(Overlay& overlay);
// Ends preview mode at once and stops its timer, without rendering.
void endPreview(Overlay& overlay);
// The close button's action: ends the preview, renders and tells the host. Ignored while locked.
void closePreview(Overlay& overlay);

}  // namespace gp
