// fatal.h: the fatal conditions of the program, one routine per message.
// Each writes its one line (the order message takes two) to standard output,
// flushes it, and ends the program with status 1 through end_program.
#pragma once

// Memory ran out for an expression node or for a work stack of the expansion.
[[noreturn]] void fail_node_allocation();
// Memory ran out for a literal's node or for the token text that becomes one.
[[noreturn]] void fail_value_allocation();
[[noreturn]] void fail_list_allocation();
[[noreturn]] void fail_coefficient_array_allocation();

// A node kind that no tree holds reached a walk.
[[noreturn]] void fail_bad_node_type();

// The exponent after '^' is negative, or not a whole number that fits 16 bits.
[[noreturn]] void fail_negative_exponent(double exponent);
[[noreturn]] void fail_non_integer_exponent(double exponent);

// A product or power of monomials made an exponent above largest_exponent.
[[noreturn]] void fail_exponent_out_of_range(int exponent);

// The polynomial's order is above the largest the writer lays out.
[[noreturn]] void fail_order_too_high(int order);

// Where the message goes instead of standard output when set: polyprim-check
// shows it on standard error with the position being read. The hook returns,
// and the program still ends with status 1. One plain variable, not a table:
// there is one other place for the messages, and the text stays with the
// routine that raises it.
extern void (*fatal_message_hook)(const char* message);
