// printed_primitive.cpp: each coefficient goes through the writer's own text
// and back, so a value lost to the decimals is lost in the picture too.
#include "check/printed_primitive.h"

#include <cstdlib>

#include "output/coef_text.h"
#include "output/primitive.h"

PrintedPrimitive printed_primitive(const TermCell* list, int digits) {
  PrintedPrimitive printed;
  printed.written = true;
  printed.order = primitive_order(list);
  printed.coefficients = coefficient_array(list, printed.order);
  char text[coef_text_room];
  for (double& coef : printed.coefficients) {
    format_coef(coef, text, digits);
    coef = std::strtod(text, nullptr);
  }
  return printed;
}
