// printed_primitive.h: the coefficients as the written primitive states them,
// for the picture, so that it shows what a scene will get.
#pragma once

#include <vector>

#include "algebra/term_list.h"

struct PrintedPrimitive {
  bool written = false;  // false until a primitive has been written
  int order = 0;         // the primitive's: a cubic is written as order 4
  // x^i y^j z^k at coef_index(order, i, j, k), each the value of its text.
  std::vector<double> coefficients;
};

// list must be one that write_primitive has written, with that many digits.
PrintedPrimitive printed_primitive(const TermCell* list, int digits);
