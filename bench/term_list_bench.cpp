// term_list_bench.cpp: build_term_list on long sums, as the parser leaves them
// (leaning left). Building the tree and releasing the list are not timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "algebra/term_list.h"
#include "model/node.h"
#include "support/test_nodes.h"

namespace {

// Random monomials of total degree up to 6: 84 keys, so nearly every term merges.
Node* random_sum(int count) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> exponent(0, 6);
  std::uniform_real_distribution<double> coef(-1, 1);
  Node* tree = nullptr;
  for (int i = 0; i < count; ++i) {
    int x = exponent(random), y = exponent(random), z = exponent(random);
    if (x + y + z > 6) {
      --i;
      continue;
    }
    Node* summand = make_term(coef(random), x, y, z);
    tree = tree == nullptr ? summand : make_node(PLUS, tree, summand);
  }
  return tree;
}

// Every summand a different monomial, in ascending order: each one would walk
// past all the cells before it in an unindexed list.
Node* distinct_sum(int count) {
  Node* tree = nullptr;
  for (int i = 0; i < count; ++i) {
    Node* summand = make_term(1, i / 10000, i / 100 % 100, i % 100);
    tree = tree == nullptr ? summand : make_node(PLUS, tree, summand);
  }
  return tree;
}

// One summand in ten a quotient, which every later monomial would walk past.
Node* quotient_sum(int count) {
  Node* tree = nullptr;
  for (int i = 0; i < count; ++i) {
    Node* summand = i % 10 == 0 ? make_node(DIVIDE, make_value(1), make_node(XVAR, nullptr, nullptr))
                                : make_term(1, i % 7, i % 5, i % 3);
    tree = tree == nullptr ? summand : make_node(PLUS, tree, summand);
  }
  return tree;
}

template <Node* (*make_sum)(int)>
void build(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Node* tree = make_sum(count);
    state.ResumeTiming();
    TermCell* list = build_term_list(tree);
    benchmark::DoNotOptimize(list);
    state.PauseTiming();
    free_terms(list);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(build<random_sum>)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(build<distinct_sum>)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(build<quotient_sum>)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
