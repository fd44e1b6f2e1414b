// log_bounds.cpp: the table of log2 of small whole magnitudes.
#include "algebra/log_bounds.h"

namespace {

std::array<double, smallest_whole_magnitudes + 1> log2_of_whole_magnitudes() {
  std::array<double, smallest_whole_magnitudes + 1> bits{};
  for (int i = 1; i <= smallest_whole_magnitudes; ++i) bits[static_cast<std::size_t>(i)] = std::log2(i);
  return bits;
}

}  // namespace

const std::array<double, smallest_whole_magnitudes + 1> whole_magnitude_bits = log2_of_whole_magnitudes();
