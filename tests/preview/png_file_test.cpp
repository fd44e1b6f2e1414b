// png_file_test.cpp: a written PNG reads back as the same pixels, and every
// failure to write is reported with the path and the reason.
#include "preview/png_file.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Red rises with the column, green with the row, and blue mixes both, so swapped channels,
// mirrored rows or transposed pixels change the bytes. Width and height must be at least 2, since
// the divisors are width - 1 and height - 1. At width 37, red is 0, 7, 14 and so on up to 255.
Image gradient_image(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      image.rgb.push_back(static_cast<std::uint8_t>(column * 255 / (width - 1)));
      image.rgb.push_back(static_cast<std::uint8_t>(row * 255 / (height - 1)));
      image.rgb.push_back(static_cast<std::uint8_t>((row * 7 + column * 13) % 256));
    }
  return image;
}

TEST(WritePng, ReadsBackAsTheSamePixels) {
  Image image = gradient_image(37, 21);
  // The process id keeps test processes that run at the same time from overwriting each other's
  // file.
  std::string path = testing::TempDir() + "preview_round_trip_" + std::to_string(getpid()) + ".png";
  std::string error;
  ASSERT_TRUE(write_png(image, path.c_str(), error)) << error;
  png_image read = {};
  // libpng's simplified reader rejects the structure unless the version is set before the first
  // call.
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str())) << read.message;
  EXPECT_EQ(37u, read.width);
  EXPECT_EQ(21u, read.height);
  // The begin call has filled in the file's own format. It is replaced before PNG_IMAGE_SIZE is
  // taken, because the size depends on it: 37 * 21 * 3 = 2331 bytes here.
  read.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr)) << read.message;
  EXPECT_TRUE(pixels == image.rgb);
  std::remove(path.c_str());
}

TEST(WritePng, FailuresNameThePathAndTheReason) {
  struct FailureCase {
    const char* path;
    int width, height;
    const char* message;
  };
  const FailureCase cases[] = {
      // Small enough to sit in the stream's buffer until it is closed.
      {"/dev/full", 4, 4, "cannot write /dev/full: No space left on device"},
      {"/dev/full", 300, 300, "cannot write /dev/full: No space left on device"},
      {"/nonexistent-directory/out.png", 4, 4,
       "cannot write /nonexistent-directory/out.png: No such file or directory"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " " << c.width << "x" << c.height);
    // A fresh string for each case, so a message left by the previous one cannot satisfy the
    // comparison.
    std::string error;
    EXPECT_FALSE(write_png(gradient_image(c.width, c.height), c.path, error));
    EXPECT_EQ(c.message, error);
  }
  std::string error;
  // /dev/null accepts every write, so only the empty picture can cause this failure.
  EXPECT_FALSE(write_png(Image(), "/dev/null", error));
  EXPECT_EQ("cannot write /dev/null: the picture is empty", error);
}

}  // namespace
