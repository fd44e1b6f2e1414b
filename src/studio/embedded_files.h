// embedded_files.h: the page's files and the gallery's examples, built into
// the program (cmake/embed_files.cmake writes their definitions), so the
// studio reads no file but the one it was given.
#pragma once

#include <cstddef>
#include <string>

struct EmbeddedFile {
  const char* name;  // the file's name without its folder
  const unsigned char* bytes;
  std::size_t size;
};

extern const EmbeddedFile page_files[];
extern const std::size_t page_file_count;
extern const EmbeddedFile example_files[];
extern const std::size_t example_file_count;

// The page file of that name, or null.
const EmbeddedFile* find_page_file(const std::string& name);

inline std::string text_of(const EmbeddedFile& file) {
  return std::string(reinterpret_cast<const char*>(file.bytes), file.size);
}
