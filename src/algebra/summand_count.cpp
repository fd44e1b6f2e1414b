// summand_count.cpp: the summands of a power of a sum.
#include "algebra/summand_count.h"

// Each prefix of the product is itself a binomial, so the division is exact;
// C(top, i) at least doubles while i <= top / 2, so the loop saturates within
// 62 rounds.
std::uint64_t power_count(std::uint64_t n, int e) {
  // A base of quotients alone has no TERM to pick: C(e - 1, -1) is 0.
  if (n == 0) return 0;
  if (n >= count_limit) return count_limit;
  std::uint64_t top = static_cast<std::uint64_t>(e) + n - 1;
  std::uint64_t k = std::min<std::uint64_t>(static_cast<std::uint64_t>(e), n - 1);
  std::uint64_t result = 1;
  for (std::uint64_t i = 1; i <= k; ++i) {
    std::uint64_t factor = top - k + i;
    if (result > count_limit / factor) return count_limit;
    result = result * factor / i;
  }
  return result;
}
