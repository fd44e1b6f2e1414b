// random_expression.h: random quotient-free expressions with small integer
// and dyadic coefficients, for comparing the expansion paths. A fixed seed
// gives the same text on every run.
#pragma once

#include <random>
#include <string>

struct ExpressionMaker {
  std::mt19937 random;
  bool unknown_identifiers;  // now and then a name that reads as 0, with its message

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  // 0 to 9, or k / 2^f such as 0.375 and 1.75 (printed exactly by %g).
  std::string literal() {
    if (pick(0, 2) > 0) return std::to_string(pick(0, 9));
    char text[32];
    std::snprintf(text, sizeof text, "%g", pick(1, 15) / static_cast<double>(1 << pick(1, 3)));
    return text;
  }

  std::string variable() {
    if (unknown_identifiers && pick(0, 40) == 0) return "w";
    const char* names[] = {"x", "y", "z"};
    return names[pick(0, 2)];
  }

  std::string atom() {
    switch (pick(0, 3)) {
      case 0: return literal();
      case 1: return variable();
      case 2: return literal() + "*" + variable();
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
    switch (pick(0, 9)) {
      case 0: return expression(depth - 1) + " + " + expression(depth - 1);
      case 1: return expression(depth - 1) + " - " + expression(depth - 1);
      case 2:
      case 3: return "(" + expression(depth - 1) + ")*(" + expression(depth - 1) + ")";
      case 4: return "(" + expression(depth - 1) + ")^" + std::to_string(pick(0, 3));
      case 5: return "-(" + expression(depth - 1) + ")";
      case 6: return plane() + "*" + plane() + (pick(0, 1) == 0 ? "*" + plane() : "");
      case 7: {
        // the same product both ways round: every term cancels exactly
        std::string a = expression(depth - 1);
        std::string b = expression(depth - 1);
        return "(" + a + ")*(" + b + ") - (" + b + ")*(" + a + ") + " + atom();
      }
      case 8:
        // a high power of one term: orders beyond 34 now and then
        return "(" + literal() + "*x*" + variable() + ")^" + std::to_string(pick(2, 20));
      default: return "(" + expression(depth - 1) + ")";
    }
  }

  std::string input() { return expression(pick(1, 4)) + "."; }
};
