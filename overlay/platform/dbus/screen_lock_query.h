#pragma once

namespace gp {

// Whether the screen is locked now, asked once at start-up from the session bus's screensaver
// (no auto-start, short timeout). Any failure counts as unlocked.
bool readScreenLockedAtStart();

}  // namespace gp
