// picture.h: polyprim-check --png: the surface of the written primitive as a
// PNG file. Built into the program only where the surface preview is.
#pragma once

#include <cstdio>

#include "check/options.h"
#include "check/printed_primitive.h"

// Renders what printed states with options.picture and writes it to
// options.png. Returns 0, or 1 after one line on diagnostics saying why the
// file could not be written.
int write_picture(const PrintedPrimitive& printed, const CheckOptions& options, std::FILE* diagnostics);
