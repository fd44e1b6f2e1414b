#!/usr/bin/env python3
"""Checks the yardstick before it is timed: on each input below, the number of
terms it prints must equal the number of nonzero terms of SymPy's exact
expansion of the same expression, and a quotient must be refused. The inputs
are bracketed so that Python's reading of - and ** agrees with polyprim's
(polyprim's unary minus binds tighter than ^). Exits 1 on any mismatch.
    bench/check_yardstick.py path/to/flint_yardstick"""
import os
import subprocess
import sys

import sympy

HERE = os.path.dirname(os.path.abspath(__file__))

# Each row would give another count if one operation were handled wrongly.
CASES = [
    "x + y + z + 1.",
    "(x + 1)^3 - (x + 1)^3 + 1.",          # minus read as plus gives 4 terms
    "-(x + y) + x.",                       # a lost unary minus gives 2 terms
    "(x - y)*(x + y).",
    "(0.1*x + 0.2)*10 - x - 2.",           # exact decimals cancel to nothing
    "0.3*x - 0.1*x - 0.2*x + y.",          # in doubles 0.3 - 0.1 - 0.2 is not 0
    "x*0.00000000001 + y.",                # a tiny term is still a term
    "((x + 1)^2)^3 - (x + 1)^6 + z^0.",
    "(x + y)^5 - x^5 - y^5.",
    "(2*x - 3*y + 0.5*z - 1.25)^6.",
    "(x + y + z + 1)^12 - (x + y + z)^12.",
    "(x*y - z)^3*(x - y*z)^2 - x^4.",
    "w*x + y.",                            # an unknown identifier stands for 0
]


def sympy_terms(text):
    expression = text.rstrip().rstrip(".").replace("^", "**")
    x, y, z, w = sympy.symbols("x y z w")
    value = sympy.sympify(expression, locals={"w": 0}, rational=True)
    return len([c for c in sympy.Poly(sympy.expand(value), x, y, z).coeffs() if c != 0])


def run(program, text):
    return subprocess.run([program], input=text, capture_output=True, text=True)


def main():
    program = sys.argv[1]
    failures = 0
    inputs = [(text, text) for text in CASES]
    with open(os.path.join(HERE, "inputs", "product_of_10_decimal_planes.txt")) as f:
        inputs.append(("product_of_10_decimal_planes", f.read()))
    for name, text in inputs:
        result = run(program, text)
        lines = result.stdout.split()
        got = lines[-1] if result.returncode == 0 and lines else "status %d" % result.returncode
        want = str(sympy_terms(text))
        if got != want:
            print("yardstick check: %s: %s terms, SymPy %s" % (name, got, want))
            failures += 1
    if run(program, "x/y + 1.").returncode == 0:
        print("yardstick check: the quotient x/y + 1 was not refused")
        failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
