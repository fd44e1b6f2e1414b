// image.h: a picture as rows of 8-bit RGB pixels.
#pragma once

#include <cstdint>
#include <vector>

// Rows from the top, pixels from the left, three bytes (red, green, blue) each.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};
