# reference.py: SymPy's expansion of an expression tree, as a map from
# exponents (i, j, k) to the exact coefficient of x^i*y^j*z^k.
# Decimal literals enter as exact fractions (2.1 is 21/10), so the reference
# is the true polynomial and the program's double rounding is what differs.
from fractions import Fraction

from sympy import QQ
from sympy.polys.rings import ring

RING, X, Y, Z = ring("x,y,z", QQ)
VARIABLES = {"x": X, "y": Y, "z": Z}


def polynomial(tree, absolute=False):
    """SymPy's polynomial for tree. With absolute set, every literal counts
    by its magnitude and every minus as a plus: the result's coefficient of
    a monomial bounds the sum of the magnitudes of all the products that the
    program adds up for it, and so every intermediate value it forms."""
    kind = tree[0]
    if kind == "num":
        value = abs(tree[2]) if absolute else tree[2]
        return RING(QQ(value.numerator, value.denominator))
    if kind == "var":
        return VARIABLES[tree[1]]
    if kind == "neg":
        inner = polynomial(tree[1], absolute)
        return inner if absolute else -inner
    if kind == "pow":
        # The program gives 1 for every zeroth power without looking at the
        # base, 0^0 included; SymPy's ring refuses 0**0.
        if tree[2] == 0:
            return RING(1)
        return polynomial(tree[1], absolute) ** tree[2]
    left = polynomial(tree[1], absolute)
    right = polynomial(tree[2], absolute)
    if kind == "add" or (kind == "sub" and absolute):
        return left + right
    if kind == "sub":
        return left - right
    if kind == "mul":
        return left * right
    raise ValueError("a quotient has no polynomial: %r" % (tree,))


def coefficients(poly):
    return {monomial: Fraction(int(c.numerator), int(c.denominator))
            for monomial, c in poly.items() if c != 0}


def order(terms):
    return max((sum(monomial) for monomial in terms), default=0)
