/*
 * Checks the writer by a round trip through decodeImage and by two calls that must fail: a missing
 * directory and a bitmap without pixels.
 */
#include "platform/images/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/images/image_decoder.h"

namespace gp {
namespace {

TEST(PngWriter, WritesWhatTheDecoderReadsBack) {
  Bitmap bitmap(3, 2);
  bitmap.at(0, 0) = 0xFFFF0000u;
  bitmap.at(2, 1) = 0x80400000u;  // half-transparent, premultiplied
  const std::string path = testing::TempDir() + "png_writer_test.png";
  ASSERT_TRUE(writePng(bitmap, path));
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  std::remove(path.c_str());
  const Image read = decodeImage(bytes.str());
  ASSERT_NE(read, nullptr);
  // Exact equality holds despite PNG's straight alpha: red 64 at alpha 128 is stored as about 128,
  // and premultiplying gives (128 * 128 + 127) / 255 = 64 again.
  EXPECT_EQ(read->pixels, bitmap.pixels);
}

TEST(PngWriter, FailsOnAnUnwritablePathOrEmptyBitmap) {
  EXPECT_FALSE(writePng(Bitmap(2, 2), "/nonexistent-directory/x.png"));
  EXPECT_FALSE(writePng(Bitmap{}, testing::TempDir() + "empty.png"));
}

}  // namespace
}  // namespace gp
