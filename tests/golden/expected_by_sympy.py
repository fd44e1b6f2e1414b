#!/usr/bin/env python3
"""Writes the golden cases for long products that only the merging expansion
can finish: the input, and the expected output computed independently of the
program by SymPy's exact expansion, laid out as the writer lays it out.
Run from anywhere; rewrites NAME.in, NAME.out and NAME.status beside it."""
import os
import random

import sympy

HERE = os.path.dirname(os.path.abspath(__file__))
x, y, z = sympy.symbols("x y z")


def signed(coef, text):
    """' + 2*x' or ' - 2*x' after the first summand."""
    return (" - " if coef < 0 else " + ") + "%d*%s" % (abs(coef), text)


def twenty_planes():
    rng = random.Random(20)
    factors = []
    while len(factors) < 20:
        a, b, c, d = (rng.randint(-2, 2) for _ in range(4))
        # a sum of |coefficients| of 6 at most keeps every value below 2^53
        if a == 0 or abs(a) + abs(b) + abs(c) + abs(d) > 6:
            continue
        factors.append("(%d*x%s%s%s)" % (a, signed(b, "y"), signed(c, "z"), signed(d, "1")))
    return "*".join(factors) + ".\n"


def sixteen_sums():
    rng = random.Random(16)
    monomials = ["x^2", "y^2", "z^2", "x*y", "y*z", "x*z", "x", "y", "z", "1"]
    factors = []
    for _ in range(16):
        chosen = rng.sample(monomials, 4)
        coefs = [rng.choice([-2, -1, 1, 2]) for _ in chosen]
        text = "%d*%s" % (coefs[0], chosen[0])
        for coef, monomial in zip(coefs[1:], chosen[1:]):
            text += signed(coef, monomial)
        factors.append("(" + text + ")")
    return "*".join(factors) + ".\n"


def expected_output(text):
    expression = sympy.sympify(text.strip().rstrip(".").replace("^", "**"))
    poly = sympy.Poly(sympy.expand(expression), x, y, z)
    n = poly.total_degree()
    assert 5 <= n <= 34, n
    count = (n + 1) * (n + 2) * (n + 3) // 6
    coefficients = [sympy.Integer(0)] * count
    for (i, j, k), coef in poly.terms():
        a = n - i
        b = a - j
        c = b - k
        coefficients[a * (a + 1) * (a + 2) // 6 + b * (b + 1) // 2 + c] = coef
    out = "POLY %d\n   <" % n
    for position, coef in enumerate(coefficients):
        assert coef.is_integer
        if position > 0 and position % 10 == 0:
            out += "\n    "
        out += "%d.000000 " % int(coef)
    return out + ">\nEND_POLY\n"


def write_case(name, text):
    with open(os.path.join(HERE, name + ".in"), "w") as f:
        f.write(text)
    with open(os.path.join(HERE, name + ".out"), "w") as f:
        f.write(expected_output(text))
    with open(os.path.join(HERE, name + ".status"), "w") as f:
        f.write("0\n")


def main():
    write_case("product_of_20_planes", twenty_planes())
    write_case("product_of_16_sums_of_four_terms", sixteen_sums())


if __name__ == "__main__":
    main()
