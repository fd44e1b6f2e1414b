// random_expression.h: random quotient-free expressions for comparing the
// expansion paths, in three flavours. DYADIC draws small integer and dyadic
// coefficients, so that merging is exact; DECIMAL draws decimal, integer and
// tiny literals, negated and bracketed powers of monomials and nested powers
// of sums, for the streaming path; WRAPPED draws DECIMAL's atoms into powers
// of sums above 34, whose binomials wrap, and such powers less themselves. A
// fixed seed gives the same text on every run.
#pragma once

#include <cstdio>
#include <random>
#include <string>

enum ExpressionFlavour { DYADIC, DECIMAL, WRAPPED };

// The shapes an expression or an atom takes. A flavour's table lists those it
// draws from, each as often as it appears in it; reordering a table changes
// the text that a seed gives.
enum ExpressionShape {
  SHAPE_SUM, SHAPE_DIFFERENCE, SHAPE_PRODUCT, SHAPE_POWER, SHAPE_NEGATION, SHAPE_PLANES, SHAPE_CANCELLING,
  SHAPE_POWER_OF_TERM, SHAPE_POWER_OF_POWER, SHAPE_POWER_OF_ATOMS, SHAPE_MINUS_SCALED, SHAPE_PARENTHESES,
  SHAPE_WRAPPED_POWER, SHAPE_WRAPPED_DIFFERENCE, SHAPE_WRAPPED_OF_POWER,
};
enum AtomShape {
  ATOM_LITERAL, ATOM_VARIABLE, ATOM_SCALED_VARIABLE, ATOM_MINUS_MONOMIAL_POWER, ATOM_BRACKETED_MONOMIAL_POWER,
  ATOM_VARIABLE_POWER,
};

const ExpressionShape dyadic_shapes[] = {
    SHAPE_SUM,      SHAPE_DIFFERENCE, SHAPE_PRODUCT,    SHAPE_PRODUCT,       SHAPE_POWER,
    SHAPE_NEGATION, SHAPE_PLANES,     SHAPE_CANCELLING, SHAPE_POWER_OF_TERM, SHAPE_PARENTHESES,
};
const ExpressionShape decimal_shapes[] = {
    SHAPE_SUM,      SHAPE_DIFFERENCE, SHAPE_PRODUCT,    SHAPE_PRODUCT,        SHAPE_POWER,
    SHAPE_NEGATION, SHAPE_PLANES,     SHAPE_CANCELLING, SHAPE_POWER_OF_POWER, SHAPE_POWER_OF_ATOMS,
    SHAPE_MINUS_SCALED, SHAPE_PARENTHESES,
};
const ExpressionShape wrapped_shapes[] = {
    SHAPE_SUM,           SHAPE_DIFFERENCE,         SHAPE_PRODUCT,          SHAPE_NEGATION,
    SHAPE_WRAPPED_POWER, SHAPE_WRAPPED_DIFFERENCE, SHAPE_WRAPPED_OF_POWER, SHAPE_MINUS_SCALED,
    SHAPE_PARENTHESES,
};
const AtomShape dyadic_atoms[] = {ATOM_LITERAL, ATOM_VARIABLE, ATOM_SCALED_VARIABLE, ATOM_VARIABLE_POWER};
const AtomShape decimal_atoms[] = {
    ATOM_LITERAL, ATOM_VARIABLE, ATOM_SCALED_VARIABLE, ATOM_MINUS_MONOMIAL_POWER, ATOM_BRACKETED_MONOMIAL_POWER,
    ATOM_VARIABLE_POWER,
};

struct ExpressionMaker {
  std::mt19937 random;
  ExpressionFlavour flavour;
  bool unknown_identifiers;  // now and then a name that reads as 0, with its message

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  // 0 to 9, or k / 2^f such as 0.375 and 1.75 (printed exactly by %g).
  std::string dyadic_literal() {
    if (pick(0, 2) > 0) return std::to_string(pick(0, 9));
    char text[32];
    std::snprintf(text, sizeof text, "%g", pick(1, 15) / static_cast<double>(1 << pick(1, 3)));
    return text;
  }

  std::string decimal_literal() {
    switch (pick(0, 9)) {
      case 0: case 1: case 2: return std::to_string(pick(0, 9));
      // negligible on its own (1E-11 would read as 1E, then minus 11)
      case 3: return "0.00000000001";
      case 4: return "0." + std::string(static_cast<std::size_t>(pick(8, 11)), '0') + std::to_string(pick(1, 9));
      case 5: return std::to_string(pick(1, 99)) + "E" + std::to_string(pick(3, 40));
      default: return std::to_string(pick(0, 3)) + "." + std::to_string(pick(1, 99));
    }
  }

  std::string literal() { return flavour == DYADIC ? dyadic_literal() : decimal_literal(); }

  std::string variable() {
    if (unknown_identifiers && pick(0, 40) == 0) return "w";
    const char* names[] = {"x", "y", "z"};
    return names[pick(0, 2)];
  }

  template <typename Shape, std::size_t N>
  Shape draw(const Shape (&shapes)[N]) {
    return shapes[pick(0, static_cast<int>(N) - 1)];
  }

  ExpressionShape shape() {
    switch (flavour) {
      case DYADIC: return draw(dyadic_shapes);
      case DECIMAL: return draw(decimal_shapes);
      case WRAPPED: break;
    }
    return draw(wrapped_shapes);
  }

  // Two to four atoms: few enough summands for the tree to expand a power
  // above 34 of them.
  std::string short_sum() {
    std::string text = atom() + " + " + atom();
    for (int more = pick(0, 2); more > 0; --more) text += (pick(0, 1) == 0 ? " + " : " - ") + atom();
    return text;
  }

  std::string wrapped_power() { return "(" + short_sum() + ")^" + std::to_string(pick(35, 160)); }

  std::string atom() {
    switch (flavour == DYADIC ? draw(dyadic_atoms) : draw(decimal_atoms)) {
      case ATOM_LITERAL: return literal();
      case ATOM_VARIABLE: return variable();
      case ATOM_SCALED_VARIABLE: return literal() + "*" + variable();
      case ATOM_MINUS_MONOMIAL_POWER: return "-" + literal() + "*" + variable() + "^" + std::to_string(pick(2, 3));
      case ATOM_BRACKETED_MONOMIAL_POWER: return "(" + literal() + "*" + variable() + ")^" + std::to_string(pick(0, 5));
      case ATOM_VARIABLE_POWER: break;
    }
    return variable() + "^" + std::to_string(pick(2, 4));
  }

  std::string plane() {
    std::string text = "(" + literal() + "*x";
    text += pick(0, 1) == 0 ? " + " : " - ";
    text += literal() + "*y";
    text += pick(0, 1) == 0 ? " + " : " - ";
    return text + literal() + "*z + " + literal() + ")";
  }

  std::string expression(int depth) {
    if (depth == 0) return atom();
    switch (shape()) {
      case SHAPE_SUM: return expression(depth - 1) + " + " + expression(depth - 1);
      case SHAPE_DIFFERENCE: return expression(depth - 1) + " - " + expression(depth - 1);
      case SHAPE_PRODUCT: return "(" + expression(depth - 1) + ")*(" + expression(depth - 1) + ")";
      // zeroth powers in the decimal flavour only of atoms: the tree expands
      // the base all the same
      case SHAPE_POWER:
        return "(" + expression(depth - 1) + ")^" + std::to_string(flavour == DYADIC ? pick(0, 3) : pick(1, 4));
      case SHAPE_NEGATION: return "-(" + expression(depth - 1) + ")";
      case SHAPE_PLANES: return plane() + "*" + plane() + (pick(0, 1) == 0 ? "*" + plane() : "");
      case SHAPE_CANCELLING: {
        // the same product both ways round: cancels, exactly where the
        // literals are dyadic
        std::string a = expression(depth - 1);
        std::string b = expression(depth - 1);
        return "(" + a + ")*(" + b + ") - (" + b + ")*(" + a + ") + " + atom();
      }
      // a high power of one term: orders beyond 34 now and then
      case SHAPE_POWER_OF_TERM: return "(" + literal() + "*x*" + variable() + ")^" + std::to_string(pick(2, 20));
      case SHAPE_POWER_OF_POWER:
        return "((" + expression(depth - 1) + ")^" + std::to_string(pick(2, 3)) + ")^" + std::to_string(pick(2, 4));
      case SHAPE_POWER_OF_ATOMS: return "(" + atom() + " + " + atom() + " - " + atom() + ")^" + std::to_string(pick(2, 9));
      case SHAPE_MINUS_SCALED: return expression(depth - 1) + " - (" + expression(depth - 1) + ")*" + literal();
      case SHAPE_WRAPPED_POWER: return wrapped_power();
      // the same power both sides: the rounding of each side shows
      case SHAPE_WRAPPED_DIFFERENCE: {
        std::string power = wrapped_power();
        return power + " - " + power;
      }
      case SHAPE_WRAPPED_OF_POWER:
        return "((" + atom() + " + " + atom() + ")^" + std::to_string(pick(2, 3)) + ")^" + std::to_string(pick(35, 60));
      case SHAPE_PARENTHESES: break;
    }
    return "(" + expression(depth - 1) + ")";
  }

  std::string input() { return expression(flavour == WRAPPED ? pick(1, 3) : pick(1, 4)) + "."; }
};

inline ExpressionMaker dyadic_expressions(unsigned seed, bool unknown_identifiers) {
  return ExpressionMaker{std::mt19937(seed), DYADIC, unknown_identifiers};
}

inline ExpressionMaker decimal_expressions(unsigned seed) { return ExpressionMaker{std::mt19937(seed), DECIMAL, false}; }

inline ExpressionMaker wrapped_expressions(unsigned seed) { return ExpressionMaker{std::mt19937(seed), WRAPPED, false}; }
