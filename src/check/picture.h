// picture.h: polyprim-check --png: the surface of the written primitive as a
// PNG file. Built into the program only where the surface preview is.
#pragma once

#include <cstdio>
#include <string>

#include "check/options.h"
#include "check/printed_primitive.h"

// Renders what printed states with options.picture (its radius found from
// the surface for --radius auto) and writes it to options.png. Before that
// it warns, as FILE: warning: ..., of a picture that shows no surface.
// Returns 0; 1 after a warning with --strict, or after one line saying why
// the file could not be written.
int write_picture(const PrintedPrimitive& printed, const CheckOptions& options, const std::string& file_name,
                  std::FILE* diagnostics);
