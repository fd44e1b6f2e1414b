// log_bounds.cpp: the table of log2 of small whole magnitudes.
#include "algebra/log_bounds.h"

WholeMagnitudeBits log2_of_whole_magnitudes() {
  WholeMagnitudeBits bits{};
  for (int i = 1; i <= smallest_whole_magnitudes; ++i) bits[static_cast<std::size_t>(i)] = std::log2(i);
  return bits;
}
