// png_file.h: encodes a picture as PNG, into a file or into memory.
#pragma once

#include <string>
#include <vector>

#include "preview/image.h"

// True when every byte reached the file. Otherwise error holds one line
// without a line end, "cannot write PATH: REASON", and a partial file may be
// left behind (the path may be a device, which must not be removed).
bool write_png(const Image& image, const char* path, std::string& error);

// The same bytes as write_png puts in a file. False only when memory runs
// out or the picture is empty; error then holds one line without a line end.
bool encode_png(const Image& image, std::vector<unsigned char>& bytes, std::string& error);
