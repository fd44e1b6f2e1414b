// monomial_code.h: the exponents of a monomial coded as one integer that adds
// as the exponents do, for the merging and streaming paths, and the one
// conversion from such a code to the term list's key. Every exponent must be
// at or below largest_exponent, so that no digit carries into the next.
#pragma once

#include <cstdint>

#include "algebra/term_list.h"

// x * x_scale + y * y_scale + z, with scales wide enough for every exponent
// of the tree at hand; or, by_degree, (x + y + z) * x_scale + x * y_scale + y,
// whose codes run by total degree first, so that a run of codes is a run of
// degrees (a power of a sum's terms and their powers' halves each span few).
struct MonomialCode {
  std::uint64_t x_scale;
  std::uint64_t y_scale;
  bool dense;          // codes index an array of `size` accumulators
  std::uint64_t size;
  bool by_degree = false;
};

// Sixteen bits for each exponent, for any tree whose exponents stay in range.
inline MonomialCode packed_code() {
  MonomialCode code{};
  code.x_scale = std::uint64_t{1} << 32;
  code.y_scale = std::uint64_t{1} << 16;
  return code;
}

inline std::uint64_t code_of(const MonomialCode& code, int xexp, int yexp, int zexp) {
  if (code.by_degree)
    return static_cast<std::uint64_t>(xexp + yexp + zexp) * code.x_scale + static_cast<std::uint64_t>(xexp) * code.y_scale +
           static_cast<std::uint64_t>(yexp);
  return static_cast<std::uint64_t>(xexp) * code.x_scale + static_cast<std::uint64_t>(yexp) * code.y_scale +
         static_cast<std::uint64_t>(zexp);
}

// The term list's entry for the monomial of code c.
inline MergedMonomial merged_monomial(const MonomialCode& code, std::uint64_t c, double coef) {
  auto x = static_cast<std::int16_t>(c / code.x_scale);
  auto y = static_cast<std::int16_t>(c % code.x_scale / code.y_scale);
  auto z = static_cast<std::int16_t>(c % code.y_scale);
  if (code.by_degree) {
    // degree, x, y: z is what the degree leaves
    auto degree = x;
    x = y;
    y = z;
    z = static_cast<std::int16_t>(degree - x - y);
  }
  return MergedMonomial{monomial_key(x, y, z), coef};
}
