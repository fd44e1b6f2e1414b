// png_file.cpp: the PNG encoding is libpng's; this file checks every write,
// to a file or into memory.
// libpng reports errors by longjmp out of its callback: the frames it skips
// hold no C++ objects, and what the caller reads afterwards is volatile or
// set before setjmp.
#include "preview/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Exactly one of file and bytes receives the encoding.
struct WriteState {
  std::FILE* file;
  std::vector<unsigned char>* bytes;
  int error_number;              // errno of a failed write, else 0
  char message[256];             // libpng's own message otherwise
};

WriteState* state_of(png_structp png) { return static_cast<WriteState*>(png_get_io_ptr(png)); }

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
  WriteState* state = state_of(png);
  if (state->bytes != nullptr) {
    // No exception may cross libpng's C frames, nor a longjmp leave a catch
    // block: a failed allocation ends the encoding as a failed write does.
    bool stored = true;
    try {
      state->bytes->insert(state->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
      stored = false;
    }
    if (!stored) png_error(png, "out of memory");
    return;
  }
  if (std::fwrite(data, 1, length, state->file) != length) {
    state->error_number = errno;
    png_error(png, "write failed");
  }
}

void flush_bytes(png_structp png) {
  WriteState* state = state_of(png);
  if (state->bytes != nullptr) return;
  if (std::fflush(state->file) != 0) {
    state->error_number = errno;
    png_error(png, "write failed");
  }
}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  WriteState* state = static_cast<WriteState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Returns false after a libpng error; the state says which.
bool encode_rows(const Image& image, WriteState& state, std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
  if (png == nullptr) {
    std::snprintf(state.message, sizeof state.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(state.message, sizeof state.message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &state, write_bytes, flush_bytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Each row taken as the difference from the row above, at zlib's level 3:
  // trying every filter on every row at level 6 took a tenth of a 512x512
  // picture's instructions, for files 9% smaller.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, 3);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool encode(const Image& image, WriteState& state) {
  std::size_t width = static_cast<std::size_t>(image.width), height = static_cast<std::size_t>(image.height);
  std::vector<png_bytep> rows(height);
  for (std::size_t row = 0; row < height; ++row)
    rows[row] = const_cast<png_bytep>(&image.rgb[row * width * 3]);
  return encode_rows(image, state, rows);
}

}  // namespace

bool write_png(const Image& image, const char* path, std::string& error) {
  std::string where = std::string("cannot write ") + path + ": ";
  if (image.width < 1 || image.height < 1) {
    error = where + "the picture is empty";
    return false;
  }
  WriteState state = {std::fopen(path, "wb"), nullptr, 0, ""};
  if (state.file == nullptr) {
    error = where + std::strerror(errno);
    return false;
  }
  bool encoded = encode(image, state);
  // The last buffered bytes meet a full disk only here.
  if (encoded && std::fflush(state.file) != 0) {
    state.error_number = errno;
    encoded = false;
  }
  if (std::fclose(state.file) != 0 && encoded) {
    state.error_number = errno;
    encoded = false;
  }
  if (encoded) return true;
  error = where + (state.error_number != 0 ? std::strerror(state.error_number) : state.message);
  return false;
}

bool encode_png(const Image& image, std::vector<unsigned char>& bytes, std::string& error) {
  bytes.clear();
  if (image.width < 1 || image.height < 1) {
    error = "cannot encode the picture: the picture is empty";
    return false;
  }
  WriteState state = {nullptr, &bytes, 0, ""};
  if (encode(image, state)) return true;
  error = std::string("cannot encode the picture: ") + state.message;
  bytes.clear();
  return false;
}
