// primitive_text.h: the coefficients of a primitive read back from the text
// polyprim-check wrote, for the picture: each is the value of its text, as
// polyprim-check --png takes them, so the two pictures have the same bytes.
#pragma once

#include <string>

#include "check/printed_primitive.h"

// written is false when the text holds no whole primitive of the writer's
// forms (PLANE, QUADRIC, QUARTIC, POLY 0 to 34); the comment lines before
// it are passed over.
PrintedPrimitive read_primitive_text(const std::string& text);
