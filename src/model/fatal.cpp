// fatal.cpp: the text of every fatal message, each written here only.
#include "model/fatal.h"

#include <cstdio>

#include "model/limits.h"
#include "model/program_exit.h"

// Passes each fatal text, formatted first when it carries a number, to one exit path that sends it
// to the hook or else to standard output. That path then ends the program with status 1, so
// callers need no recovery code.
void (*fatal_message_hook)(const char* message) = nullptr;

namespace {

[[noreturn]] void fail_with(const char* message) {
  if (fatal_message_hook != nullptr)
    fatal_message_hook(message);
  else
    std::fputs(message, stdout);
  end_program(1);
}

// Each format is one short line (two for the order) with one number: 160
// bytes hold any of them.
template <typename Value>
[[noreturn]] void fail_formatted(const char* format, Value value) {
  char message[160];
  // snprintf cuts an overlong text and still terminates it.
  std::snprintf(message, sizeof message, format, value);
  fail_with(message);
}

}  // namespace

void fail_node_allocation() { fail_with("Failed to allocate a node\n"); }
void fail_value_allocation() { fail_with("Failed to allocate a value node\n"); }
void fail_list_allocation() { fail_with("Failed to allocate list node\n"); }
void fail_coefficient_array_allocation() { fail_with("Failed to allocate the coefficient array\n"); }
void fail_bad_node_type() { fail_with("Bad node type\n"); }

void fail_negative_exponent(double exponent) {
  fail_formatted("Positive coefficients only, %g is invalid\n", exponent);
}

// Also reached by whole numbers beyond 16 bits: 40000 wraps to -25536 in check_power_exponent,
// differs from itself and lands here.
void fail_non_integer_exponent(double exponent) {
  fail_formatted("Integer coefficients only, %g is invalid\n", exponent);
}

// Formats its own text because it prints two numbers, while fail_formatted takes one.
void fail_exponent_out_of_range(int exponent) {
  char message[160];
  std::snprintf(message, sizeof message, "Exponent %d is out of range, %d is the largest\n", exponent, largest_exponent);
  fail_with(message);
}

void fail_order_too_high(int order) {
  fail_formatted("Polynomial is of order %d, this would require more memory\n"
                 "that can be handled at one time.\n",
                 order);
}
