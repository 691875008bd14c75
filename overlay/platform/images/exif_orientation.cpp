/*
 * Walks the first directory of a TIFF block for the orientation tag, with every offset
 * bounds-checked before it is read. Anything malformed yields 1.
 */
#include "platform/images/exif_orientation.h"

#include <cstdint>

namespace gp {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

struct Reader {
  std::string_view bytes;
  bool little;
  // Subtracting from the size, not adding to the offset, keeps a huge offset from wrapping around.
  bool fits(std::size_t at, std::size_t size) const { return at <= bytes.size() && size <= bytes.size() - at; }
  std::uint32_t read(std::size_t at, int size) const {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
      // Little-endian values are read from their last byte backwards, so 06 00 gives 6.
      const auto byte = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(little ? size - 1 - i : i)]);
      value = (value << 8) | byte;
    }
    return value;
  }
};

}  // namespace

int exifOrientation(std::string_view tiff) {
  if (tiff.size() < 8) return 1;
  Reader r{tiff, tiff.substr(0, 4) == std::string_view("II*\0", 4)};
  if (!r.little && tiff.substr(0, 4) != std::string_view("MM\0*", 4)) return 1;
  const std::size_t directory = r.read(4, 4);
  if (!r.fits(directory, 2)) return 1;
  const std::size_t entries = r.read(directory, 2);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + 12 * i;
    if (!r.fits(entry, 12)) return 1;
    if (r.read(entry, 2) != kOrientationTag) continue;
    if (r.read(entry + 2, 2) != kShortType || r.read(entry + 4, 4) != 1) return 1;
    // A two-byte value fills the first half of the four-byte field in either byte order.
    const auto value = static_cast<int>(r.read(entry + 8, 2));
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

}  // namespace gp
