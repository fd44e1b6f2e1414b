// binomial.h: C(n, k) modulo 2^32, from a fixed table or by cancelling
// prime factors.
#pragma once

#include <cstdint>

// 0 outside 0 <= k <= n.
std::uint32_t binomial(std::int16_t n, std::int16_t k);
