// surface_coefficients.h: for tests and benchmarks, turns expression text into the
// coefficient array the primitive writer would fill, with polyprim's own
// reader, expansion and term list.
#pragma once

#include <string>
#include <vector>

#include "algebra/expand.h"
#include "algebra/term_list.h"
#include "output/primitive.h"
#include "reader/parser.h"
#include "reader/scanner_input.h"

struct SurfaceCoefficients {
  int order;  // the primitive's: a cubic is written as order 4
  std::vector<double> coefficients;
};

// text must parse (ended by a full stop) and have order at most 34.
inline SurfaceCoefficients surface_coefficients(const std::string& text) {
  ScannerInput feed(text);
  SurfaceCoefficients surface = {0, {}};
  if (yyparse() != 0) return surface;
  TermCell* list = build_term_list(normalize(expression_root, 0));
  expression_root = nullptr;
  surface.order = max_degree(list) == 3 ? 4 : max_degree(list);
  int n = surface.order;
  std::size_t order = static_cast<std::size_t>(n);
  surface.coefficients.assign((order + 1) * (order + 2) * (order + 3) / 6, 0.0);
  for (const TermCell* cell = list; cell != nullptr; cell = cell->next)
    if (is_term(cell->term)) {
      const Node* term = cell->term;
      std::size_t at = static_cast<std::size_t>(coef_index(n, term->xexp, term->yexp, term->zexp));
      surface.coefficients[at] += term->coef;
    }
  free_terms(list);
  return surface;
}
