#pragma once
#include <string_view>

namespace gp {

// The orientation (1 to 8) that an EXIF block's first image directory gives, or 1 when it has
// none or cannot be read. `tiff` starts at the TIFF header ("II*\0" or "MM\0*"), as a JPEG's APP1
// holds it after "Exif\0\0" and a PNG's eXIf chunk holds it whole.
int exifOrientation(std::string_view tiff);

}  // namespace gp
