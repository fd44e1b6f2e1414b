// stream_expression.h: random quotient-free expressions with decimal,
// integer and tiny literals, unary minus, nested powers of sums and of
// monomials, and cancellations, for comparing the streaming expansion with
// the term-by-term one. A fixed seed gives the same text on every run.
#pragma once

#include <random>
#include <string>

struct StreamExpressionMaker {
  std::mt19937 random;

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  std::string literal() {
    switch (pick(0, 9)) {
      case 0: case 1: case 2: return std::to_string(pick(0, 9));
      // negligible on its own (1E-11 would read as 1E, then minus 11)
      case 3: return "0.00000000001";
      case 4: return "0." + std::string(static_cast<std::size_t>(pick(8, 11)), '0') + std::to_string(pick(1, 9));
      case 5: return std::to_string(pick(1, 99)) + "E" + std::to_string(pick(3, 40));
      default: return std::to_string(pick(0, 3)) + "." + std::to_string(pick(1, 99));
    }
  }

  std::string variable() {
    const char* names[] = {"x", "y", "z"};
    return names[pick(0, 2)];
  }

  std::string atom() {
    switch (pick(0, 5)) {
      case 0: return literal();
      case 1: return variable();
      case 2: return literal() + "*" + variable();
      case 3: return "-" + literal() + "*" + variable() + "^" + std::to_string(pick(2, 3));
      case 4: return "(" + literal() + "*" + variable() + ")^" + std::to_string(pick(0, 5));
      default: return variable() + "^" + std::to_string(pick(2, 4));
    }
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
    switch (pick(0, 11)) {
      case 0: return expression(depth - 1) + " + " + expression(depth - 1);
      case 1: return expression(depth - 1) + " - " + expression(depth - 1);
      case 2:
      case 3: return "(" + expression(depth - 1) + ")*(" + expression(depth - 1) + ")";
      // a zeroth power only of an atom: the tree expands the base all the same
      case 4: return "(" + expression(depth - 1) + ")^" + std::to_string(pick(1, 4));
      case 5: return "-(" + expression(depth - 1) + ")";
      case 6: return plane() + "*" + plane() + (pick(0, 1) == 0 ? "*" + plane() : "");
      case 7: {
        // the same product both ways round: cancels, but not always exactly
        std::string a = expression(depth - 1);
        std::string b = expression(depth - 1);
        return "(" + a + ")*(" + b + ") - (" + b + ")*(" + a + ") + " + atom();
      }
      case 8: return "((" + expression(depth - 1) + ")^" + std::to_string(pick(2, 3)) + ")^" + std::to_string(pick(2, 4));
      case 9: return "(" + atom() + " + " + atom() + " - " + atom() + ")^" + std::to_string(pick(2, 9));
      case 10: return expression(depth - 1) + " - (" + expression(depth - 1) + ")*" + literal();
      default: return "(" + expression(depth - 1) + ")";
    }
  }

  std::string input() { return expression(pick(1, 4)) + "."; }
};
