// embedded_files.cpp: looks the page's files up by name.
#include "studio/embedded_files.h"

const EmbeddedFile* find_page_file(const std::string& name) {
  for (std::size_t k = 0; k < page_file_count; ++k)
    if (name == page_files[k].name) return &page_files[k];
  return nullptr;
}
