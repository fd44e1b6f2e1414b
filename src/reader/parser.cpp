// parser.cpp: the shift-reduce parser: tokens from yylex to one expression tree.
// A table-driven automaton of 23 states with a 150-entry stack. Nodes are made
// as rules are reduced, so an exponent is checked as soon as it has been read.
#include "reader/parser.h"

#include <cassert>
#include <cstdint>

#include "model/monomial.h"
#include "model/node.h"
#include "reader/lexer.h"
#include "reader/reader_notes.h"
#include "reader/tokens.h"

Node* expression_root = nullptr;
bool expression_multiplies_sums = false;
bool parser_folds_monomials = false;

namespace {

constexpr std::int16_t NO_TOKEN = -1;
constexpr std::int16_t NO_STATE = -1;

// Left sides of the rules.
enum : std::int16_t { INPUT, EXPR, CONSTANT };

// Indexed by rule number: the left side and how many symbols the right side
// has. ORDER: rule numbers (see reduce).
struct Rule {
  std::int16_t left_side;
  std::int16_t length;
};
const Rule rules[] = {
    {INPUT, 0},     // no rule 0
    {INPUT, 2},     // 1  input: expr '.'
    {EXPR, 3},      // 2  expr: expr '+' expr
    {EXPR, 3},      // 3  expr: expr '-' expr
    {EXPR, 3},      // 4  expr: expr '*' expr
    {EXPR, 3},      // 5  expr: expr '/' expr
    {EXPR, 3},      // 6  expr: expr '^' constant
    {EXPR, 2},      // 7  expr: '-' expr
    {EXPR, 3},      // 8  expr: '(' expr ')'
    {EXPR, 1},      // 9  expr: XVAR
    {EXPR, 1},      // 10 expr: YVAR
    {EXPR, 1},      // 11 expr: ZVAR
    {EXPR, 1},      // 12 expr: constant
    {CONSTANT, 1},  // 13 constant: NUMBER
};
constexpr int ACCEPT_RULE = 1;

// An action is one number:
//   0 .. 22       shift the lookahead, pushing that state with a copy of yylval
//   REDUCE + r    reduce by rule r; a lookahead already read stays held
//   SYNTAX_ERROR  the lookahead cannot follow what has been read
constexpr std::int16_t REDUCE = 100;
constexpr std::int16_t SYNTAX_ERROR = 200;

// Shift lists: a token and the state it leads to; each ends with NO_TOKEN.
struct Shift {
  std::int16_t token;
  std::int16_t next_state;
};
constexpr Shift operand_shifts[] = {
    {NUMBER, 14}, {XVAR, 15}, {YVAR, 16}, {ZVAR, 17}, {'(', 2}, {'-', 4}, {NO_TOKEN, 0}};
constexpr Shift outer_operator_shifts[] = {
    {'+', 5}, {'-', 7}, {'*', 9}, {'/', 11}, {'^', 13}, {'.', 22}, {NO_TOKEN, 0}};
constexpr Shift bracket_operator_shifts[] = {
    {'+', 5}, {'-', 7}, {'*', 9}, {'/', 11}, {'^', 13}, {')', 21}, {NO_TOKEN, 0}};
constexpr Shift tighter_than_sum_shifts[] = {{'*', 9}, {'/', 11}, {'^', 13}, {NO_TOKEN, 0}};
constexpr Shift tighter_than_product_shifts[] = {{'^', 13}, {NO_TOKEN, 0}};
constexpr Shift exponent_shifts[] = {{NUMBER, 14}, {NO_TOKEN, 0}};

// One row per state, indexed by state number. ORDER: parser states
// (reader_notes.h names 0, 1, 3 and 13 for the hints).
//   shifts      the tokens it shifts; null for a state that reads no token
//   otherwise   the action on any other token, or at once if it reads none
//   after_expr, after_constant
//               the state pushed when a reduction to that symbol leaves this
//               state on top; NO_STATE where no reduction can
struct ParserState {
  const Shift* shifts;
  std::int16_t otherwise;
  std::int16_t after_expr;
  std::int16_t after_constant;
};
constexpr ParserState states[] = {
    // shifts                    otherwise     after_expr after_constant  state: has read
    {operand_shifts,             SYNTAX_ERROR, 1,         18},            // 0  start
    {outer_operator_shifts,       SYNTAX_ERROR, NO_STATE,  NO_STATE},      // 1  expr
    {operand_shifts,             SYNTAX_ERROR, 3,         18},            // 2  '('
    {bracket_operator_shifts,     SYNTAX_ERROR, NO_STATE,  NO_STATE},      // 3  '(' expr
    {operand_shifts,             SYNTAX_ERROR, 20,        18},            // 4  '-' (unary)
    {operand_shifts,             SYNTAX_ERROR, 6,         18},            // 5  expr '+'
    {tighter_than_sum_shifts,      REDUCE + 2,   NO_STATE,  NO_STATE},      // 6  expr '+' expr
    {operand_shifts,             SYNTAX_ERROR, 8,         18},            // 7  expr '-'
    {tighter_than_sum_shifts,      REDUCE + 3,   NO_STATE,  NO_STATE},      // 8  expr '-' expr
    {operand_shifts,             SYNTAX_ERROR, 10,        18},            // 9  expr '*'
    {tighter_than_product_shifts,  REDUCE + 4,   NO_STATE,  NO_STATE},      // 10 expr '*' expr
    {operand_shifts,             SYNTAX_ERROR, 12,        18},            // 11 expr '/'
    {tighter_than_product_shifts,  REDUCE + 5,   NO_STATE,  NO_STATE},      // 12 expr '/' expr
    {exponent_shifts,            SYNTAX_ERROR, NO_STATE,  19},            // 13 expr '^'
    {nullptr,                    REDUCE + 13,  NO_STATE,  NO_STATE},      // 14 NUMBER
    {nullptr,                    REDUCE + 9,   NO_STATE,  NO_STATE},      // 15 XVAR
    {nullptr,                    REDUCE + 10,  NO_STATE,  NO_STATE},      // 16 YVAR
    {nullptr,                    REDUCE + 11,  NO_STATE,  NO_STATE},      // 17 ZVAR
    {nullptr,                    REDUCE + 12,  NO_STATE,  NO_STATE},      // 18 constant
    {nullptr,                    REDUCE + 6,   NO_STATE,  NO_STATE},      // 19 expr '^' constant
    {nullptr,                    REDUCE + 7,   NO_STATE,  NO_STATE},      // 20 '-' expr
    {nullptr,                    REDUCE + 8,   NO_STATE,  NO_STATE},      // 21 '(' expr ')'
    {nullptr,                    REDUCE + 1,   NO_STATE,  NO_STATE},      // 22 expr '.'
};
constexpr int state_count = sizeof states / sizeof states[0];
static_assert(state_count == 23, "the automaton has 23 states");
// The states that the notes name, by what they wait for. ORDER: parser states.
static_assert(states[STATE_START].shifts == operand_shifts, "the start state waits for an operand");
static_assert(states[STATE_AFTER_OUTER_EXPR].shifts == outer_operator_shifts,
              "after an expr outside brackets, an operator or the full stop");
static_assert(states[STATE_AFTER_BRACKETED_EXPR].shifts == bracket_operator_shifts,
              "after an expr inside brackets, an operator or ')'");
static_assert(states[STATE_AFTER_CARET].shifts == exponent_shifts, "after '^', the exponent");

// The state and value stacks move together. Every symbol whose rule is not
// yet reduced holds an entry, so deep nesting is what fills them.
constexpr int stack_capacity = 150;
std::int16_t state_stack[stack_capacity];
SemanticValue value_stack[stack_capacity];
int stack_size = 0;

bool push(std::int16_t state, SemanticValue value) {
  if (stack_size == stack_capacity) return false;
  state_stack[stack_size] = state;
  value_stack[stack_size] = value;
  ++stack_size;
  return true;
}

// The scanner's token codes run from 0 to ZVAR: bytes 1 to 127 and the named
// tokens from NUMBER up.
constexpr int token_codes = ZVAR + 1;

// The shift lists and the otherwise column spread out to one action per state
// and token code, so that finding an action is one load; built from states
// when compiled, so the lists stay the one place that says what is shifted.
struct ActionTable {
  std::int16_t actions[state_count][token_codes];
};

constexpr ActionTable make_action_table() {
  ActionTable table{};
  for (int state = 0; state < state_count; ++state) {
    for (int token = 0; token < token_codes; ++token) table.actions[state][token] = states[state].otherwise;
    if (states[state].shifts == nullptr) continue;
    for (const Shift* shift = states[state].shifts; shift->token != NO_TOKEN; ++shift)
      table.actions[state][shift->token] = shift->next_state;
  }
  return table;
}
constexpr ActionTable action_table = make_action_table();

std::int16_t find_action(std::int16_t state, std::int16_t token) {
  assert(token >= 0 && token < token_codes);
  return action_table.actions[state][token];
}

// A NUMBER that carried no value (an unknown identifier, or .A) stands for 0,
// so rule 13 always reads a number that was written.
SemanticValue shifted_value(std::int16_t token) {
  if (token != NUMBER || last_number_has_value()) return yylval;
  SemanticValue zero;
  zero.number = 0.0;
  return zero;
}

// A first power expands to its base, so it hides no sum from the note.
bool is_sum_below_signs(const Node* node) {
  while (node->kind == NEGATE || (node->kind == POWER && node->right->coef == 1)) node = node->left;
  return node->kind == PLUS || node->kind == MINUS;
}

// Noted while reducing, so that the driver need not walk the whole tree to
// learn that a product or a power can multiply summands out.
Node* note_product(Node* product) {
  const Node* left = product->left;
  bool multiplies = product->kind == TIMES ? is_sum_below_signs(left) || is_sum_below_signs(product->right)
                                           : product->right->coef >= 2 && is_sum_below_signs(left);
  if (multiplies) expression_multiplies_sums = true;
  return product;
}

bool is_unit_term(const Node* node) { return node->kind == TERM && node->coef == 1.0; }

// a*m * b*n  ->  (a*b)*m*n, formed as the expansion forms it. With a or b
// exactly 1 the product is exact and raises nothing, and a product whose
// exponents do not fit stays a TIMES node, so no message or fault moves from
// the expansion into the parse. The notes record tokens and reductions, which
// folding leaves as they are. The left factor's node becomes the product, so
// a folded product allocates nothing; null where the product cannot be folded.
Node* fold_product(Node* left, Node* right) {
  if (!parser_folds_monomials || left->kind != TERM || right->kind != TERM) return nullptr;
  if (!is_unit_term(left) && !is_unit_term(right)) return nullptr;
  Monomial product = product_of_terms(left, right);
  if (!exponents_fit(product)) return nullptr;
  become_monomial(left, product);
  free_node(right);
  return left;
}

// Two TERMs fold into one; anything else becomes a TIMES node, noted.
Node* make_product(Node* left, Node* right) {
  Node* folded = fold_product(left, right);
  if (folded != nullptr) return folded;
  return note_product(make_node(TIMES, left, right));
}

// (1*m)^e  ->  1*m^e, formed as the expansion forms it: its power of the
// coefficient 1 is 1 without pow, so only the exponents can fail, and a power
// whose exponents do not fit stays a POWER node. The sign of a negated power
// reaches the TERM later as a factor -1.0, as it would reach the raised
// power. The exponent is checked as make_node would check it; the base's node
// becomes the power, so a folded power allocates nothing. Null where the
// power cannot be folded.
Node* fold_power(Node* base, Node* exponent_value) {
  if (!parser_folds_monomials || !is_unit_term(base)) return nullptr;
  check_power_exponent(exponent_value->coef);
  Monomial power = power_of_term(base, static_cast<int>(exponent_value->coef));
  if (!exponents_fit(power)) return nullptr;
  become_monomial(base, power);
  free_node(exponent_value);
  return base;
}

// A unit TERM raised folds into one TERM; anything else becomes a POWER node
// (make_node checks the exponent), noted.
Node* make_power(Node* base, Node* exponent_value) {
  Node* folded = fold_power(base, exponent_value);
  if (folded != nullptr) return folded;
  return note_product(make_node(POWER, base, exponent_value));
}

SemanticValue node_value(Node* node) {
  SemanticValue value;
  value.node = node;
  return value;
}

// ORDER: rule numbers. $1 .. $k of the rule are rhs[0] .. rhs[k - 1].
// inline: called from both instantiations of parse, and too large for the
// compiler to copy into both unasked; the call cost 6% of the parse of a long
// sum.
inline SemanticValue reduce(int rule, const SemanticValue* rhs) {
  switch (rule) {
    // input: expr '.'
    case 1: expression_root = rhs[0].node; return rhs[0];
    // expr: expr '+' expr
    case 2: return node_value(make_node(PLUS, rhs[0].node, rhs[2].node));
    // expr: expr '-' expr
    case 3: return node_value(make_node(MINUS, rhs[0].node, rhs[2].node));
    // expr: expr '*' expr
    case 4: return node_value(make_product(rhs[0].node, rhs[2].node));
    // expr: expr '/' expr
    case 5: return node_value(make_node(DIVIDE, rhs[0].node, rhs[2].node));
    // expr: expr '^' constant   (the exponent is checked before anything else)
    case 6: return node_value(make_power(rhs[0].node, rhs[2].node));
    // expr: '-' expr
    case 7: return node_value(make_node(NEGATE, rhs[1].node, nullptr));
    // expr: '(' expr ')'   brackets make no node
    case 8: return rhs[1];
    // expr: XVAR
    case 9: return node_value(make_node(XVAR, nullptr, nullptr));
    // expr: YVAR
    case 10: return node_value(make_node(YVAR, nullptr, nullptr));
    // expr: ZVAR
    case 11: return node_value(make_node(ZVAR, nullptr, nullptr));
    // expr: constant
    case 12: return rhs[0];
    // constant: NUMBER
    case 13: return node_value(make_value(rhs[0].number));
    default: return rhs[0];
  }
}

std::int16_t goto_state(std::int16_t state, std::int16_t left_side) {
  return left_side == EXPR ? states[state].after_expr : states[state].after_constant;
}

// Only a reduction enters a state through its expr or constant column, and
// only those entries hold a node.
bool holds_node(std::int16_t state) {
  for (const ParserState& row : states)
    if (row.after_expr == state || row.after_constant == state) return true;
  return false;
}

// The caller owns nothing after a failed parse, so the trees built so far go
// back to the heap here. While notes are recorded the failure is noted, to
// be shown with its position, instead of written.
std::int16_t fail(ReaderEventKind kind, const char* message) {
  if (reader_notes != nullptr)
    note_parse_failure(kind, state_stack[stack_size - 1]);
  else
    yyerror(message);
  for (int i = 0; i < stack_size; ++i)
    if (holds_node(state_stack[i])) free_tree(value_stack[i].node);
  stack_size = 0;
  return 1;
}

// Instantiated twice, so that the loop polyprim runs has no test for notes.
template <bool recording>
std::int16_t parse() {
  stack_size = 0;
  expression_root = nullptr;
  expression_multiplies_sums = false;
  std::int16_t lookahead = NO_TOKEN;
  push(0, SemanticValue{});
  for (;;) {
    std::int16_t top = state_stack[stack_size - 1];
    const ParserState& state = states[top];
    std::int16_t action = state.otherwise;
    if (state.shifts != nullptr) {
      if (lookahead == NO_TOKEN) lookahead = yylex();
      action = find_action(top, lookahead);
    }
    if (action == SYNTAX_ERROR) return fail(PARSE_SYNTAX_ERROR, "Syntax error");
    if (action < REDUCE) {
      if (!push(action, shifted_value(lookahead))) return fail(PARSE_STACK_OVERFLOW, "Parser stack overflow");
      if constexpr (recording) note_shift(static_cast<std::size_t>(stack_size - 1));
      lookahead = NO_TOKEN;
      // A state that reads no token reduces at once, here rather than after
      // another pass of the loop.
      if (states[action].shifts != nullptr) continue;
      action = states[action].otherwise;
    }
    int rule = action - REDUCE;
    int length = rules[rule].length;
    // Noted first: folding a product or power releases its operands.
    if constexpr (recording)
      note_reduce(rule, static_cast<std::size_t>(stack_size - length), &value_stack[stack_size - length]);
    SemanticValue result = reduce(rule, &value_stack[stack_size - length]);
    stack_size -= length;
    if (rule == ACCEPT_RULE) return 0;
    std::int16_t next = goto_state(state_stack[stack_size - 1], rules[rule].left_side);
    // Every rule pops at least one entry, so this push cannot overflow; it
    // checks all the same, as every push does.
    if (!push(next, result)) {
      free_tree(result.node);
      return fail(PARSE_STACK_OVERFLOW, "Parser stack overflow");
    }
  }
}

}  // namespace

std::int16_t yyparse() { return reader_notes == nullptr ? parse<false>() : parse<true>(); }
