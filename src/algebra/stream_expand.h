// stream_expand.h: the expansion that streams the term-by-term summands
// straight into the term list's merge, for trees that path_choice sends down
// the streaming path.
#pragma once

#include "algebra/path_choice.h"
#include "model/node.h"
#include "output/term_list.h"

// Takes over the parsed tree (one that stream_is_faithful accepts, with its
// summary) and returns the list that build_term_list(normalize(root, 0))
// gives, bit for bit, in memory that does not grow with the summands.
// On as many threads as pay (stream_threads.h).
TermCell* streamed_term_list(Node* root, const TreeSummary& summary);

// The same on the given number of threads (0: as many as pay), which changes
// no bit of it.
TermCell* streamed_term_list(Node* root, const TreeSummary& summary, unsigned threads);
