// primitive.cpp: lays the monomials' coefficients out by position and writes
// the primitive that suits the order of the polynomial.
// The order is computed in int: three 16-bit exponents can add past 32767.
#include "output/primitive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "model/fatal.h"

namespace {

// calloc's zero bytes must read as 0.0.
static_assert(std::numeric_limits<double>::is_iec559, "coefficients are IEEE doubles");

int total_degree(const Node* term) { return term->xexp + term->yexp + term->zexp; }

// Only a TERM of non-negative exponents within the order has a place in the
// array; the expansion never makes any other, but a bad one must not write
// outside the array.
bool has_position(const Node* term, int n) {
  return term->xexp >= 0 && term->yexp >= 0 && term->zexp >= 0 && total_degree(term) <= n;
}

void write_omission(const Node* term) {
  std::fputs(" { Omitting term: ", stdout);
  print_tree(term);
  std::fputs("} \n", stdout);
}

void write_and_free_omission(Node* term) {
  std::fputs(" { Omitting term: ", stdout);
  print_and_free_tree(term);
  std::fputs("} \n", stdout);
}

// Adds a monomial's coefficient at its position; false for a summand that
// has none.
bool place_coef(const Node* term, int n, double* coefs) {
  if (!is_term(term) || !has_position(term, n)) return false;
  double& element = coefs[coef_index(n, term->xexp, term->yexp, term->zexp)];
  element = term->coef + element;
  return true;
}

// A cubic is written as a quartic whose fourth-degree coefficients are 0.
int written_order(int degree) { return degree == 3 ? 4 : degree; }

// Ten numbers to a line, each followed by a space; the caller has written the
// first line's opening "   <".
void write_coefs(const double* coefs, int count, int digits) {
  for (int position = 0; position < count; ++position) {
    if (position > 0 && position % 10 == 0) std::fputs("\n    ", stdout);
    char text[coef_text_room + 1];
    std::size_t length = format_coef(coefs[position], text, digits);
    text[length++] = ' ';
    std::fwrite(text, 1, length, stdout);
  }
}

void write_shape(int n, const double* c, int d) {
  switch (n) {
    case 1:
      std::printf("PLANE <%.*f %.*f %.*f> %.*f END_PLANE\n", d, c[0], d, c[1], d, c[2], d, c[3]);
      break;
    case 2:
      // x^2 y^2 z^2; xy xz yz; x y z and the constant
      std::printf("QUADRIC <%.*f %.*f %.*f>\n", d, c[0], d, c[4], d, c[7]);
      std::printf("        <%.*f %.*f %.*f>\n", d, c[1], d, c[2], d, c[5]);
      std::printf("        <%.*f %.*f %.*f> %.*f\n", d, c[3], d, c[6], d, c[8], d, c[9]);
      std::fputs("END_QUADRIC\n", stdout);
      break;
    case 4:
      std::fputs("QUARTIC\n   <", stdout);
      write_coefs(c, coef_count(4), d);
      std::fputs("> STURM\nEND_QUARTIC\n", stdout);
      break;
    default:
      std::printf("POLY %d\n   <", n);
      write_coefs(c, coef_count(n), d);
      std::fputs(">\nEND_POLY\n", stdout);
      break;
  }
}

}  // namespace

int coef_count(int n) { return (n + 1) * (n + 2) * (n + 3) / 6; }

int max_degree(const TermCell* list) {
  int order = 0;
  for (const TermCell* cell = list; cell != nullptr; cell = cell->next)
    if (is_term(cell->term)) order = std::max(order, total_degree(cell->term));
  return order;
}

// With a = n-i, b = a-j, c = b-k the sum C(a+2, a-1) + C(b+1, b-1) + C(c, c-1)
// is a(a+1)(a+2)/6 + b(b+1)/2 + c: the monomials above x^i*y^j*z^k in
// descending order are counted by the shrinking tetrahedron, triangle and row.
std::int32_t coef_index(int n, int i, int j, int k) {
  std::int32_t a = n - i;
  std::int32_t b = a - j;
  std::int32_t c = b - k;
  return a * (a + 1) * (a + 2) / 6 + b * (b + 1) / 2 + c;
}

int primitive_order(const TermCell* list) { return written_order(max_degree(list)); }

std::vector<double> coefficient_array(const TermCell* list, int order) {
  std::vector<double> coefs(static_cast<std::size_t>(coef_count(order)), 0.0);
  for (const TermCell* cell = list; cell != nullptr; cell = cell->next) place_coef(cell->term, order, coefs.data());
  return coefs;
}

namespace {

// The order written, after the check that ends the program above max_order.
int checked_written_order(const TermCell* list) {
  int n = max_degree(list);
  if (n > max_order)
    fail_order_too_high(n);
  return written_order(n);
}

double* zeroed_coefs(int n) {
  double* coefs = static_cast<double*>(std::calloc(static_cast<std::size_t>(coef_count(n)), sizeof(double)));
  if (coefs == nullptr) fail_coefficient_array_allocation();
  return coefs;
}

}  // namespace

void write_primitive(const TermCell* list, int digits) {
  int n = checked_written_order(list);
  double* coefs = zeroed_coefs(n);
  for (const TermCell* cell = list; cell != nullptr; cell = cell->next)
    if (!place_coef(cell->term, n, coefs)) write_omission(cell->term);
  write_shape(n, coefs, digits);
  std::free(coefs);
}

void write_and_free_primitive(TermCell* list, int digits) {
  int n = checked_written_order(list);
  double* coefs = zeroed_coefs(n);
  for (TermCell* cell = list; cell != nullptr; cell = cell->next) {
    if (place_coef(cell->term, n, coefs)) continue;
    write_and_free_omission(cell->term);
    cell->term = nullptr;
  }
  write_shape(n, coefs, digits);
  std::free(coefs);
  free_terms(list);
}
