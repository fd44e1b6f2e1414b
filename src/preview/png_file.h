// png_file.h: writes a picture as a PNG file.
#pragma once

#include <string>

#include "preview/image.h"

// True when every byte reached the file. Otherwise error holds one line
// without a line end, "cannot write PATH: REASON", and a partial file may be
// left behind (the path may be a device, which must not be removed).
bool write_png(const Image& image, const char* path, std::string& error);
