// exponent_certainty.h: finds, before any expansion, the first exponent past
// largest_exponent that the term-by-term expansion would form, and decides
// whether that run is certain to end with the exponent message for it.
#pragma once

#include <cstdint>

#include "model/node.h"

struct ExponentOutcome {
  int exponent;  // the value the message would name; 0 when not found (no
                 // exponent passes the limit, or a shape the mirror leaves
                 // to the expansion)
  bool certain;  // and the run is proven to write nothing before the message:
                 // no float fault, no pow message, and every record it keeps
                 // fits within free_bytes
};

// Reads the parsed tree without changing it. free_bytes is the memory the
// run may still take before its budget refuses an allocation.
ExponentOutcome first_exponent_past_limit(const Node* root, std::uint64_t free_bytes);

// The exponent when the message is certain with the process's own budget,
// else 0, and then the expansion must run.
int certain_exponent_message(const Node* root);
