#pragma once
#include <array>
#include <vector>

#include "platform/base/image.h"

namespace gp {

// The blurred pictures the last drawing pass made, kept so that the next pass, when it draws the
// same contents at the same place, size and blur, puts them back instead of blurring again. A
// picture a pass did not draw is let go when that pass ends, so the cache never holds more than
// what one pass draws.
class BlurredPictureCache {
 public:
  // Where a blurred picture is drawn, in device pixels: x0, y0, x1, y1.
  using Box = std::array<double, 4>;

  // What a blurred picture shows and where: the contents (held, so that their identity cannot
  // pass to other pixels), the box the whole stretched contents cover, the part of it that is
  // visible and the blur's sigma in device pixels.
  struct Key {
    Image contents;
    Box drawn{};
    Box visible{};
    double sigma = 0;
    bool operator==(const Key&) const = default;
  };

  // The picture kept under this key, or none; valid until the next call.
  const Bitmap* find(const Key& key);
  const Bitmap& keep(Key key, Bitmap blurred);
  // Ends a drawing pass: the pictures it did not draw are let go.
  void endPass();

 private:
  struct Entry {
    Key key;
    Bitmap pixels;
    bool drawnThisPass = false;
  };
  std::vector<Entry> entries_;
};

}  // namespace gp
