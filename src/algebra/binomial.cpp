// binomial.cpp: C(n, k) modulo 2^32, from a fixed table or by cancelling
// prime factors of (n - k)! against the numerators k+1 ... n.
// Beyond the 40 numerators that cancellation handles, and for every row from
// 64 on, whole rows are built once and kept, so that a power of a sum asks
// for each coefficient in O(1). Both ways give C(n, k) modulo 2^32 exactly,
// so they agree wherever both could serve (checked for every n up to 32767
// and every k from n - 40). What is kept is kept per thread: the streaming
// walks ask on several threads at once.
#include "algebra/binomial.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

namespace {

// C(n, k) for n, k from 0 to 14; 0 above the diagonal.
const std::int16_t coefficient_table[15][15] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 4, 6, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 5, 10, 10, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 6, 15, 20, 15, 6, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 7, 21, 35, 35, 21, 7, 1, 0, 0, 0, 0, 0, 0, 0},
    {1, 8, 28, 56, 70, 56, 28, 8, 1, 0, 0, 0, 0, 0, 0},
    {1, 9, 36, 84, 126, 126, 84, 36, 9, 1, 0, 0, 0, 0, 0},
    {1, 10, 45, 120, 210, 252, 210, 120, 45, 10, 1, 0, 0, 0, 0},
    {1, 11, 55, 165, 330, 462, 462, 330, 165, 55, 11, 1, 0, 0, 0},
    {1, 12, 66, 220, 495, 792, 924, 792, 495, 220, 66, 12, 1, 0, 0},
    {1, 13, 78, 286, 715, 1287, 1716, 1716, 1287, 715, 286, 78, 13, 1, 0},
    {1, 14, 91, 364, 1001, 2002, 3003, 3432, 3003, 2002, 1001, 364, 91, 14, 1},
};

constexpr int numerator_room = 40;
// Rows below this are cancelled where they can be; the others are built.
constexpr int cancelled_rows = 64;

// Prime factors found so far, smallest first, with repetition. Forty entries
// are far more than any i <= 40 needs (32 has the most: five).
struct FactorTable {
  std::int16_t factors[numerator_room];
  std::int16_t count;
};

std::int16_t divide_out(std::int16_t v, std::int16_t p, FactorTable& table) {
  while (v % p == 0) {
    if (table.count < numerator_room) table.factors[table.count++] = p;
    v = static_cast<std::int16_t>(v / p);
  }
  return v;
}

std::int16_t trial_bound(std::int16_t v) {
  return static_cast<std::int16_t>(std::sqrt(static_cast<double>(v)) + 1.0);
}

// Appends the prime factors of v (at least 2) in increasing order. Odd
// divisors that are not prime never divide: their primes went out first.
void factorize(std::int16_t v, FactorTable& table) {
  v = divide_out(v, 2, table);
  std::int16_t bound = trial_bound(v);
  for (std::int16_t d = 3; v > 1 && d <= bound; d = static_cast<std::int16_t>(d + 2)) {
    if (v % d != 0) continue;
    v = divide_out(v, d, table);
    bound = trial_bound(v);
  }
  if (v > 1 && table.count < numerator_room) table.factors[table.count++] = v;
}

// C(n, k) for n - k <= 40: the numerators k+1 ... n hold every prime factor
// of (n - k)! at least as often, so each factor finds a numerator to divide
// and the product of what is left is C(n, k), wrapping modulo 2^32.
std::uint32_t cancelled_binomial(std::int16_t n, std::int16_t k) {
  std::int16_t numerators[numerator_room];
  FactorTable table{};
  const int m = n - k;
  // The numerators are at most n, a 16-bit number.
  for (int j = 0; j < m; ++j) numerators[j] = static_cast<std::int16_t>(k + 1 + j);
  for (int i = 2; i <= m; ++i) {
    table.count = 0;
    factorize(static_cast<std::int16_t>(i), table);
    for (int f = 0; f < table.count; ++f) {
      const std::int16_t p = table.factors[f];
      int j = 0;
      while (j < m && numerators[j] % p != 0) ++j;
      // A consistency check only: the argument above says it cannot happen.
      if (j == m) {
        std::printf("Failed to factor %d from: ", p);
        continue;
      }
      numerators[j] = static_cast<std::int16_t>(numerators[j] / p);
    }
  }
  std::uint32_t product = 1;
  for (int j = 0; j < m; ++j) product *= static_cast<std::uint32_t>(numerators[j]);
  return product;
}

// The inverse of an odd number modulo 2^32 by Newton's iteration: a is its
// own inverse to 3 bits, and each step doubles the correct bits.
std::uint32_t odd_inverse(std::uint32_t a) {
  std::uint32_t x = a;
  for (int step = 0; step < 4; ++step) x *= 2u - a * x;
  return x;
}

int take_twos(std::uint32_t& v) {
  int twos = 0;
  while ((v & 1u) == 0) {
    v >>= 1;
    ++twos;
  }
  return twos;
}

// Row n of the triangle modulo 2^32 up to entry `last`, by C(n, j+1) =
// C(n, j) * (n-j) / (j+1). 2 has no inverse modulo 2^32, so each C(n, j) is
// kept as 2^twos times an odd part; dividing the odd part is multiplying by
// an inverse. Entries go to row unless it is null; the last one is returned.
std::uint32_t walk_row(int n, int last, std::uint32_t* row) {
  std::uint32_t odd = 1;
  int twos = 0;
  std::uint32_t entry = 1;
  if (row != nullptr) row[0] = entry;
  for (int j = 0; j < last; ++j) {
    std::uint32_t numerator = static_cast<std::uint32_t>(n - j);
    std::uint32_t denominator = static_cast<std::uint32_t>(j + 1);
    twos += take_twos(numerator) - take_twos(denominator);
    odd *= numerator * odd_inverse(denominator);
    entry = twos >= 32 ? 0u : odd << twos;
    if (row != nullptr) row[j + 1] = entry;
  }
  return entry;
}

void build_row(int n, std::uint32_t* row) { walk_row(n, n, row); }

// One entry of the row, where no memory is left to keep it.
std::uint32_t row_entry(int n, int k) { return walk_row(n, k, nullptr); }

// A few rows. A power of a sum asks for every coefficient of its row in
// turn, between the rows of the powers of its operands, one per level of
// nested sums; the row used longest ago gives way. Where memory runs out for
// a row, the entry alone is computed.
constexpr int kept_rows = 16;

struct KeptRow {
  int n = -1;
  std::uint64_t used = 0;
  std::vector<std::uint32_t> values;
};

std::uint32_t row_binomial(std::int16_t n, std::int16_t k) {
  thread_local KeptRow rows[kept_rows];
  thread_local std::uint64_t clock = 0;
  KeptRow* oldest = &rows[0];
  for (KeptRow& row : rows) {
    if (row.n == n) {
      row.used = ++clock;
      return row.values[static_cast<std::size_t>(k)];
    }
    if (row.used < oldest->used) oldest = &row;
  }
  oldest->n = -1;
  try {
    oldest->values.resize(static_cast<std::size_t>(n) + 1);
  } catch (const std::bad_alloc&) {
    return row_entry(n, k);
  }
  build_row(n, oldest->values.data());
  oldest->n = n;
  oldest->used = ++clock;
  return oldest->values[static_cast<std::size_t>(k)];
}

// Cancellation repeats the same work for every call, and a power of a sum
// asks for the same C(n, k) again and again: a fifth of the time of
// (x+y+z+1)^34. Each value it gives is kept, in a table of the rows below 64.
std::uint32_t kept_cancelled_binomial(std::int16_t n, std::int16_t k) {
  thread_local std::uint32_t table[cancelled_rows][cancelled_rows];
  thread_local bool known[cancelled_rows][cancelled_rows];
  if (!known[n][k]) {
    table[n][k] = cancelled_binomial(n, k);
    known[n][k] = true;
  }
  return table[n][k];
}

}  // namespace

std::uint32_t binomial(std::int16_t n, std::int16_t k) {
  if (n < 0 || k < 0 || k > n) return 0;
  if (k == n) return 1;
  if (n <= 14) return static_cast<std::uint32_t>(coefficient_table[n][k]);
  if (n < cancelled_rows && n - k <= numerator_room) return kept_cancelled_binomial(n, k);
  return row_binomial(n, k);
}
