// stream_shares.h: splits the monomial codes of a streamed expansion into
// shares of about equal work, one walk each, so that threads may take them.
#pragma once

#include <cstdint>
#include <vector>

#include "algebra/stream_plan.h"

// Ascending codes b_0 = 0 < b_1 < ... < b_n past the root's highest code:
// share k owns the codes [b_k, b_k+1). At most `shares` shares, fewer where
// the summands crowd into a few codes. Any split gives the same bytes; this
// one only balances the work, by an estimate of the summands per code.
std::vector<std::uint64_t> share_bounds(const Plan& plan, unsigned shares);

// The same, share k's part of the estimated work in proportion to parts[k].
std::vector<std::uint64_t> share_bounds(const Plan& plan, const std::vector<double>& parts);
