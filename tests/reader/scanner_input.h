// scanner_input.h: test helper that feeds the scanner from bytes in memory.
// The bytes go through a temporary file, so zero bytes arrive like any other.
#pragma once

#include <cstdio>
#include <string>

#include "reader/lexer.h"

struct ScannerInput {
  std::FILE* file;

  explicit ScannerInput(const std::string& bytes) : file(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    lexer_reset(file);
  }
  ~ScannerInput() {
    lexer_reset(nullptr);
    std::fclose(file);
  }
  ScannerInput(const ScannerInput&) = delete;
  ScannerInput& operator=(const ScannerInput&) = delete;
};
