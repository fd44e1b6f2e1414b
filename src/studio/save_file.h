// save_file.h: writes the page's text to the one file named at start.
#pragma once

#include <string>

// True when all of text reached the file, which is created if need be and
// otherwise replaced. Otherwise error holds one line: "cannot write PATH:
// REASON".
bool save_text(const std::string& path, const std::string& text, std::string& error);

// The file's text; empty when it cannot be read (a new file).
std::string read_saved_text(const std::string& path);
