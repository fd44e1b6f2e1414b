// exponent_certainty.h: finds, before any expansion, the first exponent past
// largest_exponent that the term-by-term expansion would form, and decides
// whether that run is certain to end with the exponent message for it.
#pragma once

#include "model/node.h"

struct ExponentOutcome {
  int exponent;  // the value the message would name; 0 when not found (no
                 // exponent passes the limit, or a shape the mirror leaves
                 // to the expansion)
  bool certain;  // and the run is proven to write nothing before the message:
                 // no float fault and no pow message
};

// Reads the parsed tree without changing it.
ExponentOutcome first_exponent_past_limit(const Node* root);

// The exponent when the message is certain, else 0, and then the expansion
// must run.
int certain_exponent_message(const Node* root);
