# generate.py: random test cases in polyprim's input language, each with
# SymPy's expected polynomial.
# Cases are kept where a fair comparison is possible: the program multiplies
# out without merging, so the number of products it forms (leaves) is
# bounded; sums are raised to at most the 34th power, since above that the
# program's binomial coefficients wrap modulo 2^32. Powers of sums above 34
# make cases of their own (kind wrapped), judged by the bytes of a reference
# program, the term-by-term one, not by SymPy.
from dataclasses import dataclass
from fractions import Fraction
from math import comb

import expr
import reference

MAX_LEAVES = 8000
MAX_MAGNITUDE = 1e30
EXACT_LIMIT = 2 ** 53
MAX_SUM_EXPONENT = 34
MAX_WRAPPED_LEAVES = 50000     # the reference expands them in milliseconds
MAX_WRAPPED_EXPONENT = 400


@dataclass
class Case:
    text: str
    kind: str          # poly, cancel, quotient, high or wrapped
    exact: bool        # whole literals and every intermediate below 2^53
    terms: dict        # (i, j, k) -> Fraction, SymPy's nonzero coefficients
    bound: dict        # (i, j, k) -> Fraction, see reference.polynomial
    quotients: int     # comment lines expected


def leaves(tree):
    """Upper bound of the summands the program's expansion makes of tree:
    a sum of L monomials to the power e gives C(e+L-1, L-1) products."""
    kind = tree[0]
    if kind in ("num", "var"):
        return 1
    if kind == "neg":
        return leaves(tree[1])
    if kind == "pow":
        count = leaves(tree[1])
        return 1 if count == 1 or tree[2] == 0 else comb(tree[2] + count - 1, count - 1)
    if kind == "mul":
        return leaves(tree[1]) * leaves(tree[2])
    return leaves(tree[1]) + leaves(tree[2])


def chain(rng, items):
    """items joined left to right by random + and -, as the parser would
    build them; returns the tree and the sign with which each item counts."""
    tree, signs = items[0], [1]
    for item in items[1:]:
        kind = rng.choice(("add", "sub"))
        tree = (kind, tree, item)
        signs.append(1 if kind == "add" else -1)
    return tree, signs


class Generator:
    def __init__(self, rng, decimal):
        self.rng = rng
        self.decimal = decimal

    def literal(self):
        rng = self.rng
        if self.decimal and rng.random() < 0.5:
            digits = rng.choice((1, 1, 2))
            text = "%d.%0*d" % (rng.randint(0, 9), digits, rng.randint(1, 10 ** digits - 1))
            if text.startswith("0.0"):
                text = "1" + text[1:]   # tiny literals would make terms the program prunes
        elif rng.random() < 0.9:
            text = str(rng.randint(1, 9) if rng.random() < 0.93 else 0)
        else:
            text = str(rng.randint(10, 200))
        return ("num", text, Fraction(text))

    def signed(self, tree):
        return ("neg", tree) if self.rng.random() < 0.25 else tree

    def monomial(self, degree, small=False):
        """coef*x^i*y^j*z^k of the given degree, factors in random order."""
        rng = self.rng
        powers = {"x": 0, "y": 0, "z": 0}
        for _ in range(degree):
            powers[rng.choice("xyz")] += 1
        factors = []
        for name, power in powers.items():
            if power == 1 or (power == 2 and rng.random() < 0.2):
                factors += [("var", name)] * power
            elif power > 1:
                factors.append(("pow", ("var", name), power))
        rng.shuffle(factors)
        if not factors or rng.random() < 0.6:
            coef = ("num", "1", Fraction("1")) if small else self.literal()
            factors.insert(0, self.signed(coef))
        tree = factors[0]
        for factor in factors[1:]:
            tree = ("mul", tree, factor)
        return tree

    def sum_base(self, degree, depth, simple):
        """A sum of two to four parts, one of them of the given degree."""
        rng = self.rng
        parts = [self.monomial(degree, small=simple)]
        for _ in range(rng.randint(1, 2 if simple else 3)):
            low = rng.randint(0, degree)
            parts.append(self.monomial(low, small=simple) if simple else self.poly(low, depth + 1))
        rng.shuffle(parts)
        return chain(rng, parts)[0]

    def power_of_sum(self, budget, depth):
        rng = self.rng
        degree = rng.randint(1, min(3, budget))
        top = min(MAX_SUM_EXPONENT, budget // degree)
        if top > 1 and rng.random() < 0.2:
            exponent = rng.choice((0, 1))     # the two exponents the program treats apart
        else:
            exponent = rng.choice((rng.randint(2, max(2, top)), top)) if top > 1 else top
        return ("pow", self.sum_base(degree, depth, simple=exponent > 8), exponent)

    def power_of_monomial(self, budget):
        rng = self.rng
        if budget == 0:
            return ("pow", ("add", self.literal(), self.literal()), rng.randint(0, 4))
        degree = rng.randint(1, min(4, budget))
        exponent = rng.randint(0, budget // degree)
        return ("pow", self.monomial(degree, small=exponent > 10), exponent)

    def leaf(self, budget):
        rng = self.rng
        choice = rng.random()
        if budget == 0 or choice < 0.3:
            return self.literal()
        if choice < 0.6:
            return ("var", rng.choice("xyz"))
        return self.monomial(rng.randint(1, budget))

    def poly(self, budget, depth=0):
        """A polynomial expression of degree at most budget."""
        rng = self.rng
        choice = rng.random()
        if depth > 4 or choice < 0.2:
            return self.leaf(budget)
        if choice < 0.45:
            kind = rng.choice(("add", "sub"))
            return (kind, self.poly(budget, depth + 1), self.poly(budget, depth + 1))
        if choice < 0.65:
            low = rng.randint(0, budget)
            return ("mul", self.poly(low, depth + 1), self.poly(budget - low, depth + 1))
        if choice < 0.72:
            return ("neg", self.poly(budget, depth + 1))
        if choice < 0.9 and budget >= 1:
            return self.power_of_sum(budget, depth)
        return self.power_of_monomial(budget)

    def reach(self, n, depth=0):
        """A polynomial expression of degree n, unless its terms cancel."""
        rng = self.rng
        choice = rng.random()
        if n == 0:
            return self.poly(0, depth)
        if n == 1 or choice < 0.3:
            return self.monomial(n)
        if choice < 0.75:
            degree = rng.randint(1, min(3, n))
            exponent = min(MAX_SUM_EXPONENT, n // degree)
            tree = ("pow", self.sum_base(degree, depth, simple=exponent > 8), exponent)
            rest = n - degree * exponent
            if rest:
                other = self.monomial(rest)
                tree = ("mul", tree, other) if rng.random() < 0.5 else ("mul", other, tree)
            return self.signed(tree)
        low = rng.randint(1, n - 1)
        return ("mul", self.reach(low, depth + 1), self.reach(n - low, depth + 1))

    def order(self):
        rng = self.rng
        return rng.randint(0, 6) if rng.random() < 0.4 else rng.randint(0, 34)

    def polynomial_case(self):
        """A summand of the chosen order among up to two of lower order."""
        rng = self.rng
        n = self.order()
        parts = [self.reach(n)] + [self.poly(rng.randint(0, n)) for _ in range(rng.randint(0, 2))]
        rng.shuffle(parts)
        return chain(rng, parts)[0]

    def cancelling(self):
        """E - (E) and its variants: the same tree on both sides, so the
        program must cancel it to nothing; sometimes a survivor F."""
        rng = self.rng
        e = self.polynomial_case()
        variant = rng.randint(0, 3)
        if variant == 0:
            tree = ("sub", e, e)
        elif variant == 1:
            tree = ("add", ("neg", e), e)
        elif variant == 2:
            tree = ("add", e, ("mul", ("neg", ("num", "1", Fraction("1"))), e))
        else:
            f = self.poly(rng.randint(0, 6))
            tree = ("sub", ("add", e, f), e) if rng.random() < 0.5 else ("add", ("sub", e, e), f)
        return tree

    def quotient(self):
        """A summand the program leaves as one comment line."""
        rng = self.rng
        division = ("div", self.poly(rng.randint(0, 3), 2), self.poly(rng.randint(0, 3), 2))
        variant = rng.randint(0, 5)
        if variant == 0:
            return ("neg", division)
        if variant == 1:
            return ("pow", division, rng.randint(2, 3))
        if variant == 2:
            return ("mul", self.literal(), division)
        if variant == 3:
            return ("mul", division, self.poly(rng.randint(0, 2), 3))
        if variant == 4:
            return ("neg", ("pow", division, 2))
        return division

    def with_quotients(self):
        """Top-level summands, some quotients; returns the tree, the signed
        polynomial summands and the number of quotients."""
        rng = self.rng
        polynomials = [self.poly(rng.randint(0, 8)) for _ in range(rng.randint(0, 3))]
        quotients = [self.quotient() for _ in range(rng.randint(1, 3))]
        items = polynomials + quotients
        rng.shuffle(items)
        tree, signs = chain(rng, items)
        summands = [(sign, item) for sign, item in zip(signs, items) if not expr.has_quotient(item)]
        return tree, summands, len(quotients)

    def too_high(self):
        """An order above 34: a monomial of high degree times a small sum,
        sometimes with a quotient, which must not be written either."""
        rng = self.rng
        small = rng.randint(0, 3)
        big = ("mul", self.monomial(rng.randint(35 - small, 50)), self.poly(small))
        items = [big] + [self.poly(rng.randint(0, 6)) for _ in range(rng.randint(0, 1))]
        if rng.random() < 0.3:
            items.append(self.quotient())
        rng.shuffle(items)
        tree, signs = chain(rng, items)
        summands = [(sign, item) for sign, item in zip(signs, items) if not expr.has_quotient(item)]
        return tree, summands


    def wrapped_power(self):
        """A sum of two to four monomials raised above 34."""
        rng = self.rng
        parts = [self.monomial(rng.randint(0, 2)) for _ in range(rng.randint(2, 4))]
        return ("pow", chain(rng, parts)[0], rng.randint(MAX_SUM_EXPONENT + 1, MAX_WRAPPED_EXPONENT))

    def wrapped(self):
        """A power of a sum above 34, whose binomial coefficients wrap: alone,
        less itself (which cancels only as the rounding allows), under a sign,
        times or plus a small polynomial, or over a square of a sum."""
        rng = self.rng
        power = self.wrapped_power()
        variant = rng.randint(0, 5)
        if variant == 0:
            return power
        if variant == 1:
            return ("sub", power, power)
        if variant == 2:
            return ("neg", power)
        if variant == 3:
            return ("mul", power, self.poly(rng.randint(0, 2), 3))
        if variant == 4:
            return ("add", self.poly(rng.randint(0, 4), 3), power)
        base = chain(rng, [self.monomial(rng.randint(0, 1)) for _ in range(2)])[0]
        return ("pow", ("pow", base, 2), rng.randint(MAX_SUM_EXPONENT + 1, 60))


def summed(summands, absolute):
    total = reference.RING(0)
    for sign, item in summands:
        part = reference.polynomial(item, absolute)
        total = total + part if sign > 0 or absolute else total - part
    return total


KINDS = (("poly", 0.62), ("cancel", 0.13), ("quotient", 0.18), ("high", 0.07))
# With a reference program to judge them, powers of sums above 34 as well.
KINDS_WITH_REFERENCE = KINDS + (("wrapped", 0.12),)


def make_case(rng, with_reference=False):
    """One case the comparison can judge fairly; retried until it is."""
    kinds = KINDS_WITH_REFERENCE if with_reference else KINDS
    kind = rng.choices([k for k, _ in kinds], [w for _, w in kinds])[0]
    while True:
        generator = Generator(rng, decimal=rng.random() < 0.3)
        if kind == "wrapped":
            tree = generator.wrapped()
            if leaves(tree) > MAX_WRAPPED_LEAVES:
                continue
            return Case(text=expr.to_text(tree, rng), kind=kind, exact=False, terms={}, bound={}, quotients=0)
        quotients = 0
        if kind == "quotient":
            tree, summands, quotients = generator.with_quotients()
        elif kind == "high":
            tree, summands = generator.too_high()
        else:
            tree = generator.cancelling() if kind == "cancel" else generator.polynomial_case()
            summands = [(1, tree)]
        if leaves(tree) > MAX_LEAVES:
            continue
        terms = reference.coefficients(summed(summands, absolute=False))
        bound = reference.coefficients(summed(summands, absolute=True))
        largest = max(bound.values(), default=0)
        if largest > MAX_MAGNITUDE:
            continue
        if (kind == "high") != (reference.order(terms) > 34):
            continue
        return Case(text=expr.to_text(tree, rng), kind=kind,
                    exact=expr.is_exact(tree) and largest < EXACT_LIMIT,
                    terms=terms, bound=bound, quotients=quotients)
