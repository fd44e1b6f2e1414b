// stream_threads.h: streams the plan's summands on several threads, each
// walk owning one share of the monomial codes. Every monomial's summands
// meet in one walk, in the single walk's order, so the sums are the same
// bit for bit whatever the number of threads.
#pragma once

#include <cstdint>
#include <vector>

#include "algebra/stream_plan.h"
#include "algebra/summand_walk.h"

// The threads that pay for streaming the plan: the hardware's, or one where
// the work is small, or where no materialized expansion is large enough for
// a code index, so that every thread would read every summand of the walk's
// short ranges.
unsigned stream_thread_count(const Plan& plan);

// The threads that may materialize the operands of an expansion of that many
// summands, before its plan is made: the streaming's, where it may take more
// than one.
unsigned materializing_thread_count(std::uint64_t summands);

// A power at the root whose base is no single TERM (a sum, or a power or
// product that expands to one): its walk is the products of cached powers,
// which shares by total degree split without a code index.
bool is_power_of_sum(const Node* root);

// The threads for such a power of that many summands, before its plan is
// made (requested: the caller's count, 0 for as many as pay). Above one, its
// codes run by degree (degree_major_code) and its shares own runs of degrees.
unsigned power_thread_count(std::uint64_t summands, unsigned requested);

// When not 0, the count stream_thread_count gives whatever the plan. The
// program never sets it; test and benchmark programs do, to compare counts,
// and the fuzz target, whose allocation count must not depend on timing.
extern unsigned forced_stream_threads;

// When false, a walk on one thread reads its operands as they lie, without
// the code index that it otherwise builds for long walks: tests compare the
// two ways of reading.
extern bool index_single_walk;

// One sink per share, in ascending codes; their accumulators together hold
// what one sink over every code would hold. A share per thread is too few to
// even out the estimate's errors: several per thread, taken in turn.
// Exhausted memory on any thread ends the program with the node allocation
// message, once every thread has stopped.
std::vector<SummandSink> stream_on_threads(Plan& plan, unsigned threads);
