#pragma once
#include <string>

#include "platform/base/image.h"

namespace gp {

// Writes the bitmap as a PNG file; false when the file cannot be written.
bool writePng(const Bitmap& bitmap, const std::string& path);

}  // namespace gp
