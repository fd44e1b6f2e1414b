// parsed_shapes.cpp: the shapes of the parsed nodes before the first
// exponent past the limit, in one fold over the tree (model/tree_fold.h),
// and the record bounds of their expansions: the rules are those of the
// proof at the top of exponent_certainty.cpp (1, 5 and 7).
#include "algebra/parsed_shapes.h"

#include "model/tree_fold.h"

namespace {

// The mirror gives up past this many table entries, and the expansion runs.
constexpr std::size_t most_table_entries = std::size_t{1} << 22;

std::uint64_t sum_power_peak(const ShapeTable& shapes, const Node* base, int e);

struct ShapeWalk {
  using Value = ParsedShape;
  ShapeTable& shapes;
  const Node* past_limit;  // X, once found
  bool saw_quotient;

  bool finish(const Node* node, const ParsedShape& s) {
    if (passes_limit(s.highest)) {
      past_limit = node;
      return false;
    }
    shapes[node] = s;
    return true;
  }

  ParsedShape leaf(const Node* term) { return leaf_shape(term); }
  bool sum(const Node* node, ParsedShape& l, ParsedShape& r) {
    bool fold = l.single && r.single && std::equal(l.monomial, l.monomial + 3, r.monomial);
    for (int v = 0; v < 3; ++v) l.highest[v] = std::max(l.highest[v], r.highest[v]);
    // The left operand's expansion is kept while the right one is expanded.
    l.peak = std::max(l.peak, saturating_add(records_of(l.count), r.peak));
    l.count = fold ? 1 : saturating_add(l.count, r.count);
    l.single = fold;
    l.sum_of_terms = l.sum_of_terms && r.sum_of_terms;
    return finish(node, l);
  }
  bool difference(const Node* node, ParsedShape& l, ParsedShape& r) { return sum(node, l, r); }
  bool product(const Node* node, ParsedShape& l, ParsedShape& r) {
    std::uint64_t own = l.single && r.single ? 0 : product_allocations(l.count, r.count);
    std::uint64_t both = saturating_add(records_of(l.count), records_of(r.count));
    l.peak = std::max({l.peak, saturating_add(records_of(l.count), r.peak), saturating_add(both, own)});
    for (int v = 0; v < 3; ++v) {
      l.highest[v] = capped_exponent(l.highest[v] + r.highest[v]);
      l.monomial[v] = capped_exponent(l.monomial[v] + r.monomial[v]);
    }
    l.single = l.single && r.single;
    l.count = saturating_multiply(l.count, r.count);
    l.sum_of_terms = l.single;
    return finish(node, l);
  }
  bool quotient(const Node*, ParsedShape&, ParsedShape&) {
    saw_quotient = true;
    return false;
  }
  bool power(const Node* node, ParsedShape& b, int e) {
    if (e == 0) {
      std::uint64_t peak = b.peak;
      b = ParsedShape{};
      b.single = true;
      b.count = 1;
      b.peak = peak;
      b.sum_of_terms = true;
    } else if (e >= 2) {
      for (int v = 0; v < 3; ++v) {
        b.highest[v] = capped_exponent(b.highest[v] * e);
        b.monomial[v] = capped_exponent(b.monomial[v] * e);
      }
      if (!b.single) {
        std::uint64_t own = b.sum_of_terms ? sum_power_peak(shapes, node->left, e) : unknown_records;
        b.peak = std::max(b.peak, saturating_add(records_of(b.count), own));
        b.count = power_count(b.count, e);
        b.sum_of_terms = false;
      }
    }
    return finish(node, b);
  }
  bool negation(const Node* node, ParsedShape& operand) { return finish(node, operand); }
};

bool splits(const PowerTables& t, const Node* node) {
  if (is_term(node)) return false;
  return !t.shapes.at(node).single && (node->kind == PLUS || node->kind == MINUS);
}

std::uint64_t count_of(const PowerTables& t, const Node* node) {
  return is_term(node) ? 1 : t.shapes.at(node).count;
}

void fill_table(PowerTables& t, const Node* node) {
  PowerTable table{std::vector<std::uint64_t>(static_cast<std::size_t>(t.largest) + 1, 0), {}};
  table.peak_up_to = table.peak;
  const Node* a = sum_below_wrappers(node->left);
  const Node* b = sum_below_wrappers(node->right);
  const PowerTable* ta = splits(t, a) ? &t.tables.at(a) : nullptr;
  const PowerTable* tb = splits(t, b) ? &t.tables.at(b) : nullptr;
  std::uint64_t ka = count_of(t, a);
  std::uint64_t kb = count_of(t, b);
  std::uint64_t k = count_of(t, node);
  std::uint64_t copies = saturating_add(saturating_add(records_of(ka), records_of(kb)), 8);
  for (int e = 2; e <= t.largest; ++e) {
    auto at = static_cast<std::size_t>(e);
    std::uint64_t terms = series_records(ka, kb, e, e);
    // The series: its terms so far, this term's copies, a^i or b^(e-i) at work.
    std::uint64_t working =
        std::max(peak_up_to(ta, e),
                 saturating_add(records_of(powered_count(ka, e)), peak_up_to(tb, e)));
    std::uint64_t series = saturating_add(saturating_add(terms, copies), working);
    // The products: every term both as factors and as product, and one
    // product at work, C times it included.
    std::uint64_t n = power_count(k, e);
    std::uint64_t largest_product = ka == 1 || kb == 1 ? saturating_multiply(6, powered_count(ka == 1 ? kb : ka, e))
                                                       : saturating_multiply(19, n);
    std::uint64_t products = saturating_add(saturating_add(saturating_multiply(2, n), terms), largest_product);
    table.peak[at] = std::max(series, products);
    table.peak_up_to[at] = std::max(table.peak_up_to[at - 1], table.peak[at]);
  }
  t.entries += table.peak.size();
  t.tables[node] = std::move(table);
}

std::uint64_t sum_power_peak(const ShapeTable& shapes, const Node* base, int e) {
  PowerTables t = power_tables(shapes, base, e);
  return t.too_large ? unknown_records : peak_at(table_of(t, base), e);
}

}  // namespace

std::uint64_t records_of(std::uint64_t count) {
  if (count == 0 || count >= count_limit) return count;
  return saturating_multiply(count, 2) - 1;
}

std::uint64_t product_allocations(std::uint64_t left_count, std::uint64_t right_count) {
  if (left_count == 1 || right_count == 1) return saturating_multiply(3, saturating_multiply(left_count, right_count));
  return saturating_multiply(4, saturating_multiply(records_of(left_count), records_of(right_count)));
}

ParsedShape leaf_shape(const Node* term) {
  ParsedShape s{};
  s.highest[0] = s.monomial[0] = term->xexp;
  s.highest[1] = s.monomial[1] = term->yexp;
  s.highest[2] = s.monomial[2] = term->zexp;
  s.single = true;
  s.count = 1;
  s.sum_of_terms = true;
  return s;
}

const ParsedShape& shape_in(const ShapeTable& shapes, const Node* node, ParsedShape& leaf) {
  if (is_term(node)) {
    leaf = leaf_shape(node);
    return leaf;
  }
  return shapes.at(node);
}

const Node* shapes_up_to_limit(const Node* root, ShapeTable& shapes) {
  ShapeWalk walk{shapes, nullptr, false};
  ParsedShape whole{};
  if (is_term(root) || fold_tree(root, walk, whole) || walk.saw_quotient) return nullptr;
  return walk.past_limit;
}

const Node* sum_below_wrappers(const Node* node) {
  while (!is_term(node) && (node->kind == NEGATE || (node->kind == POWER && power_exponent(node) == 1)))
    node = node->left;
  return node;
}

std::uint64_t powered_count(std::uint64_t n, int e) { return e == 0 || n == 1 ? 1 : power_count(n, e); }

// By the hockey stick: the sum over i <= m of C(n+i-1, i) is C(n+m, m).
std::uint64_t series_records(std::uint64_t ka, std::uint64_t kb, int last, int e) {
  std::uint64_t left = saturating_multiply(2, powered_count(ka + 1, last));
  std::uint64_t right = saturating_multiply(2, powered_count(kb + 1, e));
  return saturating_add(saturating_add(left, right), saturating_multiply(8, static_cast<std::uint64_t>(last) + 1));
}

// Tables for every parsed sum within the sum at root, operands first,
// without recursion: a sum may be as long as the input.
PowerTables power_tables(const ShapeTable& shapes, const Node* root, int largest) {
  PowerTables t{shapes, {}, largest, 0, false};
  std::vector<std::pair<const Node*, bool>> stack{{sum_below_wrappers(root), false}};
  while (!stack.empty() && !t.too_large) {
    auto [node, operands_done] = stack.back();
    stack.pop_back();
    if (!splits(t, node) || t.tables.count(node) != 0) continue;
    if (operands_done) {
      if (t.entries + static_cast<std::size_t>(largest) + 1 > most_table_entries)
        t.too_large = true;
      else
        fill_table(t, node);
      continue;
    }
    stack.push_back({node, true});
    stack.push_back({sum_below_wrappers(node->right), false});
    stack.push_back({sum_below_wrappers(node->left), false});
  }
  return t;
}

const PowerTable* table_of(const PowerTables& t, const Node* node) {
  const Node* sum = sum_below_wrappers(node);
  return splits(t, sum) ? &t.tables.at(sum) : nullptr;
}

std::uint64_t peak_at(const PowerTable* table, int e) {
  return table == nullptr ? 0 : table->peak[static_cast<std::size_t>(e)];
}

std::uint64_t peak_up_to(const PowerTable* table, int e) {
  return table == nullptr ? 0 : table->peak_up_to[static_cast<std::size_t>(e)];
}
