// term_groups.cpp: candidate factors are the terms divided by monomials of
// degree 2 at most; each is weighed once by the products it spares, and the
// heaviest are taken first, each over the terms no group has taken yet.
// Once a picture, at most about 10 * terms^2 steps.
#include "preview/term_groups.h"

#include <algorithm>
#include <cstddef>

namespace {

struct Exponents {
  int x, y, z;
};

int degree_of(Exponents e) { return e.x + e.y + e.z; }

Exponents exponents_of(const ModelTerm& term) { return {term.x, term.y, term.z}; }

// Whether term is factor times a monomial of degree 2 at most.
bool is_multiple_of(const ModelTerm& term, Exponents factor) {
  return factor.x <= term.x && factor.y <= term.y && factor.z <= term.z &&
         degree_of(exponents_of(term)) - degree_of(factor) <= 2;
}

// The products of multiplying the coordinates' powers out one after another
// along a ray, as its expansion does.
int product_cost(Exponents e) {
  int cost = 0, degree = -1;
  for (int power : {e.x, e.y, e.z}) {
    if (power == 0) continue;
    if (degree >= 0) cost += (degree + 1) * (power + 1);
    degree = degree < 0 ? power : degree + power;
  }
  return cost;
}

// A term on its own: its product, then its coefficients added in.
int alone_cost(const ModelTerm& term) {
  Exponents e = exponents_of(term);
  return product_cost(e) + degree_of(e) + 1;
}

// A group: each quotient's product added into their sum, the factor's
// product times that sum, and the result added in.
int group_cost(Exponents factor, const std::vector<std::size_t>& members, const std::vector<ModelTerm>& terms) {
  int quotient_degree = 0;
  for (std::size_t i : members) quotient_degree = std::max(quotient_degree, degree_of(exponents_of(terms[i])) - degree_of(factor));
  int cost = product_cost(factor), d = degree_of(factor);
  for (std::size_t i : members) {
    const ModelTerm& t = terms[i];
    cost += product_cost({t.x - factor.x, t.y - factor.y, t.z - factor.z}) + quotient_degree + 1;
  }
  return cost + (d + 1) * (quotient_degree + 1) + d + quotient_degree + 1;
}

std::vector<std::size_t> unplaced_multiples(Exponents factor, const std::vector<ModelTerm>& terms,
                                            const std::vector<int>& group_of) {
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < terms.size(); ++i)
    if (group_of[i] < 0 && is_multiple_of(terms[i], factor)) members.push_back(i);
  return members;
}

// What gathering the members under factor spares; 0 for fewer than two.
int saving_of(Exponents factor, const std::vector<std::size_t>& members, const std::vector<ModelTerm>& terms) {
  if (members.size() < 2) return 0;
  int alone = 0;
  for (std::size_t i : members) alone += alone_cost(terms[i]);
  return alone - group_cost(factor, members, terms);
}

// Every term divided by every monomial of degree 2 at most that divides it,
// each factor once, in a fixed order.
std::vector<Exponents> candidate_factors(const std::vector<ModelTerm>& terms) {
  std::vector<Exponents> factors;
  for (const ModelTerm& t : terms)
    for (int i = 0; i <= 2 && i <= t.x; ++i)
      for (int j = 0; i + j <= 2 && j <= t.y; ++j)
        for (int k = 0; i + j + k <= 2 && k <= t.z; ++k) factors.push_back({t.x - i, t.y - j, t.z - k});
  auto key = [](Exponents e) { return (static_cast<long>(e.x) * 1024 + e.y) * 1024 + e.z; };
  std::sort(factors.begin(), factors.end(), [&](Exponents a, Exponents b) { return key(a) < key(b); });
  factors.erase(std::unique(factors.begin(), factors.end(), [&](Exponents a, Exponents b) { return key(a) == key(b); }),
                factors.end());
  return factors;
}

}  // namespace

std::vector<TermGroup> group_terms(const std::vector<ModelTerm>& terms) {
  std::vector<int> group_of(terms.size(), -1);
  std::vector<Exponents> candidates = candidate_factors(terms);
  std::vector<int> weight(candidates.size());
  std::vector<std::size_t> order(candidates.size());
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    weight[c] = saving_of(candidates[c], unplaced_multiples(candidates[c], terms, group_of), terms);
    order[c] = c;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return weight[a] > weight[b]; });
  std::vector<Exponents> factors;
  for (std::size_t c : order) {
    if (weight[c] <= 0) break;
    std::vector<std::size_t> members = unplaced_multiples(candidates[c], terms, group_of);
    if (saving_of(candidates[c], members, terms) <= 0) continue;
    for (std::size_t i : members) group_of[i] = static_cast<int>(factors.size());
    factors.push_back(candidates[c]);
  }
  std::vector<TermGroup> groups;
  std::vector<std::size_t> slot(factors.size(), 0);
  std::vector<bool> started(factors.size(), false);
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const ModelTerm& t = terms[i];
    if (group_of[i] < 0) {
      groups.push_back({t.x, t.y, t.z, {{0, 0, 0, t.coefficient}}});
      continue;
    }
    std::size_t g = static_cast<std::size_t>(group_of[i]);
    Exponents f = factors[g];
    if (!started[g]) {
      started[g] = true;
      slot[g] = groups.size();
      groups.push_back({f.x, f.y, f.z, {}});
    }
    groups[slot[g]].quotients.push_back({t.x - f.x, t.y - f.y, t.z - f.z, t.coefficient});
  }
  return groups;
}
