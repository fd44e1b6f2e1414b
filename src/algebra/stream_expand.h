// stream_expand.h: the expansion that streams the term-by-term summands
// straight into the term list's merge, for trees that path_choice sends down
// the streaming path.
#pragma once

#include "algebra/monomial_code.h"
#include "algebra/tree_facts.h"
#include "algebra/term_list.h"
#include "model/node.h"

// Takes over the parsed tree (one that stream_is_faithful accepts, with its
// facts) and returns the list that build_term_list(normalize(root, 0))
// gives, bit for bit, in memory that does not grow with the summands.
// On as many threads as pay (stream_threads.h).
TermCell* streamed_term_list(Node* root, const TreeFacts& facts);

// The same on the given number of threads (0: as many as pay), which changes
// no bit of it.
TermCell* streamed_term_list(Node* root, const TreeFacts& facts, unsigned threads);

// Set by a program that ends once it has written its one expansion: each
// plan's memory is then kept until the process ends, which gives it back
// at once, instead of being unmapped array by array while the threads are
// still the process's (14 planes on 8 threads: 4 ms from the term list to
// the end against 1 ms).
extern bool plans_kept_to_exit;

// The codes of the tree's monomials: dense where their exponents' box is
// small enough to index, packed otherwise.
MonomialCode streaming_code(const TreeFacts& facts);
