/*
 * find and keep mark an entry as drawn; endPass drops the unmarked ones, then clears the marks so
 * that each entry must be drawn again to survive the next pass.
 */
#include "platform/drawing/blurred_picture_cache.h"

#include <algorithm>

namespace gp {

void BlurredPictureCache::endPass() {
  std::erase_if(entries_, [](const Entry& entry) { return !entry.drawnThisPass; });
  for (auto& entry : entries_) entry.drawnThisPass = false;
}

const Bitmap* BlurredPictureCache::find(const Key& key) {
  for (auto& entry : entries_) {
    if (entry.key == key) {
      entry.drawnThisPass = true;
      return &entry.pixels;
    }
  }
  return nullptr;
}

// Adds without looking for an equal key, so callers try find first.
const Bitmap& BlurredPictureCache::keep(Key key, Bitmap blurred) {
  entries_.push_back({std::move(key), std::move(blurred), true});
  return entries_.back().pixels;
}

}  // namespace gp
