// driver.cpp: parse, expand, build the term list, write the primitive.
// The expansion path is chosen before any arithmetic, so the floating-point
// traps cover either path alike.
#include "driver/driver.h"

#include <cstdio>

#include "algebra/cancelling_difference.h"
#include "algebra/exponent_certainty.h"
#include "algebra/expand.h"
#include "algebra/merge_expand.h"
#include "algebra/order_certainty.h"
#include "algebra/order_slice.h"
#include "algebra/path_choice.h"
#include "algebra/stream_expand.h"
#include "algebra/term_list.h"
#include "algebra/tree_facts.h"
#include "algebra/zero_summands.h"
#include "model/fatal.h"
#include "model/float_traps.h"
#include "model/program_exit.h"
#include "output/primitive.h"
#include "reader/parser.h"

namespace {

PathSet allowed_paths = every_path;

// Only products and powers of sums make the expansion long, so only they
// are analysed; without one, term by term is linear and fastest. The
// reference run always expands term by term.
bool worth_analysing(PathSet allowed) { return !is_reference_run(allowed) && expression_multiplies_sums; }

TermCell* expand_to_term_list(Node* root, const TreeFacts& facts, ExpansionPath path) {
  switch (path) {
    case EXACT_MERGE_PATH:
    case BUDGET_MERGE_PATH: return merged_term_list(root);
    case STREAM_PATH: {
      // An order a few rows of monomials prove to be refused ends here.
      int order = order_from_slices(root, facts);
      if (order != 0) fail_order_too_high(order);
      return streamed_term_list(root, facts);
    }
    case TREE_PATH: break;
  }
  return build_term_list(normalize(root, 0));
}

}  // namespace

void buffer_standard_output() {
  // A filter: full buffering is faster, and exit() still flushes it.
  static char output_buffer[1 << 16];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
}

void settle_run_mode(PathSet allowed) {
  allowed_paths = allowed;
  // The reference parses the text as written, so the differential tests
  // compare the folded parse against it.
  parser_folds_monomials = !is_reference_run(allowed);
}

TermCell* expand_parsed_expression() {
  TreeFacts facts{};
  ExpansionPath path = TREE_PATH;
  if (worth_analysing(allowed_paths)) {
    facts = analyse_tree(expression_root);
    // A result whose order is proven to be refused ends here, with the
    // message the writer would give after the whole expansion.
    int order = certain_refused_order(facts);
    if (order != 0) fail_order_too_high(order);
    // Likewise an exponent past the limit, where the run is proven to reach
    // it before anything else ends it.
    if (!facts.exponents_in_range) {
      int exponent = certain_exponent_message(expression_root);
      if (exponent != 0) fail_exponent_out_of_range(exponent);
    }
    // An expansion proven to leave one summand at most is not run.
    if (lone_summand_is_certain(facts)) {
      free_tree(expression_root);
      expression_root = nullptr;
      return lone_summand_list(facts);
    }
    // Likewise P - P whose every summand meets its own negation.
    if (difference_cancels_exactly(expression_root, facts)) {
      free_tree(expression_root);
      expression_root = nullptr;
      return nullptr;
    }
    path = choose_expansion_path(facts, allowed_paths);
  }
  install_float_fault_handler();
  enable_float_traps();
  TermCell* list = expand_to_term_list(expression_root, facts, path);
  expression_root = nullptr;
  disable_float_traps();
  return list;
}

void run_program(PathSet allowed) {
  settle_run_mode(allowed);
  if (yyparse() != 0) {
    std::fputs("{ Failed to parse the expression }\n", stdout);
    end_program(1);
  }
  TermCell* list = expand_parsed_expression();
  write_and_free_primitive(list);
  end_program(0);
}
