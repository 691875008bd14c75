/*
 * Walks a JPEG's marker segments from the start, stepping by each segment's stored length and,
 * after a scan header, searching byte by byte for the next real marker. Size and block count come
 * from the first frame header, and scans are counted as they pass. A cut segment or a stray byte
 * ends the walk, and what was gathered so far is returned if a frame header was among it.
 */
#include "platform/images/jpeg_layout.h"

#include <algorithm>
#include <vector>

#include "platform/images/exif_orientation.h"

namespace gp {

namespace {

// No bounds check: callers test the size first. The cast keeps bytes above 0x7F from turning
// negative where char is signed.
unsigned byteAt(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

unsigned bigEndian16(std::string_view bytes, std::size_t at) { return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1); }

bool isFrameHeader(unsigned marker) {
  // The three exceptions lie inside the range but define tables or are reserved, so they carry no
  // frame size.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isRestart(unsigned marker) { return marker >= 0xD0 && marker <= 0xD7; }

long long ceilDiv(long long a, long long b) { return (a + b - 1) / b; }

// The blocks of every component, each subsampled by its factors against the largest ones, from
// a frame header (precision, height, width, component count, then three bytes a component).
long long blocksOf(std::string_view frame, int width, int height) {
  const std::size_t count = frame.size() >= 6 ? byteAt(frame, 5) : 0;
  if (frame.size() < 6 + 3 * count) return 0;
  unsigned hMax = 1, vMax = 1;
  for (std::size_t c = 0; c < count; ++c) {
    hMax = std::max(hMax, byteAt(frame, 7 + 3 * c) >> 4);
    vMax = std::max(vMax, byteAt(frame, 7 + 3 * c) & 15u);
  }
  long long blocks = 0;
  for (std::size_t c = 0; c < count; ++c) {
    // A factor of 0 counts as 1. At 16 x 16 with luma 2 x 2 and two chroma 1 x 1, luma gives 2 x 2
    // blocks and each chroma one: 6 in all.
    const unsigned h = std::max(1u, byteAt(frame, 7 + 3 * c) >> 4);
    const unsigned v = std::max(1u, byteAt(frame, 7 + 3 * c) & 15u);
    blocks += ceilDiv(ceilDiv(static_cast<long long>(width) * h, hMax), 8) *
              ceilDiv(ceilDiv(static_cast<long long>(height) * v, vMax), 8);
  }
  return blocks;
}

// Past a scan's entropy-coded data: to the next marker that is neither a stuffed zero nor a
// restart marker.
std::size_t skipEntropyData(std::string_view bytes, std::size_t at) {
  while (at + 1 < bytes.size()) {
    if (byteAt(bytes, at) != 0xFF) {
      ++at;
      continue;
    }
    const unsigned next = byteAt(bytes, at + 1);
    // Moves one byte only, so the second 0xFF of a pair is still tried as the start of a marker.
    if (next == 0x00 || next == 0xFF || isRestart(next)) {
      ++at;
      continue;
    }
    return at;
  }
  return bytes.size();
}

}  // namespace

std::optional<JpegLayout> readJpegLayout(std::string_view bytes) {
  if (bytes.size() < 4 || byteAt(bytes, 0) != 0xFF || byteAt(bytes, 1) != 0xD8) return std::nullopt;
  JpegLayout layout;
  bool framed = false;
  bool exifSeen = false;
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (byteAt(bytes, at) != 0xFF) return framed ? std::optional(layout) : std::nullopt;
    const unsigned marker = byteAt(bytes, at + 1);
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0xD9) break;
    // These markers stand alone: reading a length after them would misplace the walk.
    if (isRestart(marker) || marker == 0x01) {
      at += 2;
      continue;
    }
    const std::size_t length = bigEndian16(bytes, at + 2);
    // The length counts its own two bytes, so less than 2 is malformed.
    if (length < 2 || at + 2 + length > bytes.size()) break;
    const std::string_view payload = bytes.substr(at + 4, length - 2);
    if (isFrameHeader(marker) && !framed && payload.size() >= 6) {
      framed = true;
      layout.height = static_cast<int>(bigEndian16(payload, 1));
      layout.width = static_cast<int>(bigEndian16(payload, 3));
      layout.blocks = blocksOf(payload, layout.width, layout.height);
    } else if (marker == 0xE1 && !exifSeen && payload.substr(0, 6) == std::string_view("Exif\0\0", 6)) {
      exifSeen = true;
      layout.orientation = exifOrientation(payload.substr(6));
    } else if (marker == 0xEE && payload.substr(0, 5) == "Adobe") {
      layout.adobe = true;
    }
    at += 2 + length;
    // The scan header's segment is already passed here, so the search starts at the coded data.
    if (marker == 0xDA) {
      ++layout.scans;
      at = skipEntropyData(bytes, at);
    }
  }
  if (!framed) return std::nullopt;
  return layout;
}

}  // namespace gp
