// fatal.cpp: the text of every fatal message, each written here only.
#include "model/fatal.h"

#include <cstdio>

#include "model/program_exit.h"

namespace {

[[noreturn]] void fail_with(const char* message) {
  std::fputs(message, stdout);
  end_program(1);
}

}  // namespace

void fail_node_allocation() { fail_with("Failed to allocate a node\n"); }
void fail_value_allocation() { fail_with("Failed to allocate a value node\n"); }
void fail_list_allocation() { fail_with("Failed to allocate list node\n"); }
void fail_coefficient_array_allocation() { fail_with("Failed to allocate the coefficient array\n"); }
void fail_bad_node_type() { fail_with("Bad node type\n"); }

void fail_negative_exponent(double exponent) {
  std::printf("Positive coefficients only, %g is invalid\n", exponent);
  end_program(1);
}

void fail_non_integer_exponent(double exponent) {
  std::printf("Integer coefficients only, %g is invalid\n", exponent);
  end_program(1);
}

void fail_exponent_out_of_range(int exponent) {
  std::printf("Exponent %d is out of range, 32767 is the largest\n", exponent);
  end_program(1);
}

void fail_order_too_high(int order) {
  std::printf("Polynomial is of order %d, this would require more memory\n"
              "that can be handled at one time.\n",
              order);
  end_program(1);
}
