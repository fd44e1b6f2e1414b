// coefficient_hints.h: warnings about coefficients that the primitive keeps
// but that its text would show with too few significant digits.
#pragma once

#include <vector>

#include "algebra/term_list.h"
#include "check/diagnostics.h"

// One warning per monomial whose coefficient, written with digits decimals,
// shows fewer than three significant digits (0.000000 among them), naming
// the --digits that would show three; after the first few, one summary.
std::vector<Diagnostic> coefficient_diagnostics(const TermCell* list, int digits);
