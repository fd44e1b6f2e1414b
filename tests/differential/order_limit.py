#!/usr/bin/env python3
# order_limit.py: the program, which writes the order message before
# expanding when that order is certain, against the term-by-term program on
# random inputs of orders 30 to 60 that both finish quickly: standard output,
# standard error and exit status must be the same bytes. The probe names the
# cases that took the early message; a run in which too few did fails too,
# since it would not have tested the early message at all.
# Case k of seed s is the same on every run: --seed s --first k --count 1.
import sys
from fractions import Fraction

import expr
import generate
import replay

MAX_LEAVES = 20000       # summands of the term-by-term expansion, see generate.leaves
LEAST_TAKEN_SHARE = 0.2  # of the cases, the early message at least this often


def num(text):
    return ("num", text, Fraction(text))


def var(name):
    return ("var", name)


class HighOrder:
    """Expressions of orders 30 to 60 that the term-by-term expansion finishes
    quickly, built from the SymPy differential test's pieces."""

    def __init__(self, rng):
        self.rng = rng
        self.pieces = generate.Generator(rng, decimal=rng.random() < 0.3)

    def small_sum(self, degree):
        """Two to four monomials, one of the given degree, small coefficients."""
        rng = self.rng
        parts = [self.pieces.monomial(degree, small=True)]
        parts += [self.pieces.monomial(rng.randint(0, degree), small=rng.random() < 0.7)
                  for _ in range(rng.randint(1, 3))]
        rng.shuffle(parts)
        return generate.chain(rng, parts)[0]

    def high(self, n):
        """An expression whose top degree is n unless its terms cancel."""
        rng = self.rng
        choice = rng.random()
        if n < 2 or choice < 0.2:
            return self.pieces.monomial(n)
        if choice < 0.7:
            # a sum to a power of 2 to 60: binomial wraps from 35 on
            degree = rng.randint(1, 3)
            exponent = max(1, n // degree)
            tree = ("pow", self.small_sum(degree), exponent)
            rest = n - degree * exponent
            if rest:
                tree = ("mul", tree, self.pieces.monomial(rest))
            return self.pieces.signed(tree)
        low = rng.randint(1, n - 1)
        return ("mul", self.high(low), self.high(n - low))

    def beside(self, tree):
        """tree with up to two summands of low order around it."""
        rng = self.rng
        items = [tree] + [self.pieces.poly(rng.randint(0, 6)) for _ in range(rng.randint(0, 2))]
        rng.shuffle(items)
        return generate.chain(rng, items)[0]

    def plain(self, n):
        return self.beside(self.high(n))

    def cancelling(self, n):
        rng = self.rng
        e = self.high(n)
        variant = rng.randint(0, 3)
        if variant == 0:
            return self.beside(("sub", e, e))
        if variant == 1:
            return self.beside(("add", ("neg", e), e))
        if variant == 2:
            # the top term alone cancels: (x + c)^n - x^n
            x = var(rng.choice("xyz"))
            return ("sub", ("pow", ("add", x, self.pieces.literal()), n), ("pow", x, n))
        return ("add", ("sub", e, self.high(n)), self.high(rng.randint(30, n)))

    def repeated(self, n):
        """A variable of both signs in one sum: x + y - x, whose x leads cancel
        while y leads alone, or x - x + s, which folds to 0*x beside s."""
        rng = self.rng
        x, y = (var(name) for name in rng.sample("xyz", 2))
        variant = rng.randint(0, 3)
        if variant == 0:
            base = ("sub", ("add", x, self.pieces.signed(y)), x) if rng.random() < 0.5 else \
                ("add", ("sub", y, x), x)
            tree = self.pieces.signed(("pow", base, n))
        elif variant == 1:
            degree = rng.randint(1, 2)
            tree = ("pow", ("add", ("sub", x, x), self.small_sum(degree)), max(1, n // degree))
        elif variant == 3:
            # every summand 0 but one, beside a product with a side that is 0:
            # up to order 34 the program writes that one summand's primitive
            degree = rng.randint(1, 3)
            lone = ("pow", ("add", ("sub", x, x), self.pieces.monomial(degree, small=True)), max(1, n // degree))
            tree = ("add", self.pieces.signed(lone), ("mul", ("sub", y, y), self.high(n)))
        else:
            # every summand 0 but one, times a power that may cancel
            lone = ("pow", ("add", ("sub", x, x), self.pieces.monomial(rng.randint(0, 2), small=True)),
                    rng.randint(2, 12))
            tree = ("mul", lone, self.high(n) if rng.random() < 0.5 else ("sub", self.high(n), self.high(n)))
        return self.beside(tree)

    def negligible(self, n):
        rng = self.rng
        variant = rng.randint(0, 2)
        if variant == 0:
            # around the pruning threshold of 1e-10
            tiny = num(rng.choice(("0.00000000001", "0.0000000001", "0.00000000011", "0.0000000002")))
            top = ("mul", tiny, self.high(n))
        elif variant == 1:
            top = ("pow", ("mul", num(rng.choice(("0.00001", "0.001", "0.5"))), var(rng.choice("xyz"))), n)
        else:
            top = ("mul", ("pow", num("0.5"), rng.randint(30, 40)), self.high(n))
        return self.beside(("add", top, self.high(rng.randint(0, n))) if rng.random() < 0.5 else top)

    def identifier(self, n):
        rng = self.rng
        w = var(rng.choice(("w", "a", "foo")))
        variant = rng.randint(0, 2)
        if variant == 0:
            return ("add", ("mul", w, self.high(n)), self.high(rng.randint(0, n)))
        if variant == 1:
            return self.beside(("add", w, self.high(n)))
        return ("pow", ("add", var(rng.choice("xyz")), w), n)

    def quotient(self, n):
        rng = self.rng
        division = self.pieces.quotient()
        variant = rng.randint(0, 2)
        if variant == 0:
            return self.beside(("add", self.high(n), division))
        if variant == 1:
            return ("add", ("mul", self.high(n), division), self.high(rng.randint(0, n)))
        return ("pow", ("add", var(rng.choice("xyz")), division), rng.randint(2, 4))

    def overflow(self, n):
        rng = self.rng
        variant = rng.randint(0, 3)
        if variant == 0:
            # pow overflows above 2^1024, or stays just below it
            base = rng.choice((("1E300", rng.randint(2, 5)), ("2", rng.randint(1015, 1030)),
                               ("1.5", rng.randint(1700, 1760))))
            return self.beside(("pow", ("mul", num(base[0]), var("x")), base[1]))
        if variant == 1:
            big = num(rng.choice(("1E150", "1E200")))
            return ("mul", ("mul", big, self.high(n)), big)
        if variant == 2:
            return self.beside(("pow", ("pow", var("x"), rng.randint(150, 250)), rng.randint(130, 220)))
        return ("mul", num("1E300"), self.plain(n))


KINDS = (("plain", 0.3), ("cancel", 0.15), ("repeated", 0.15), ("negligible", 0.1), ("identifier", 0.1),
         ("quotient", 0.1), ("overflow", 0.1))


def make_case(rng):
    kind = rng.choices([k for k, _ in KINDS], [w for _, w in KINDS])[0]
    while True:
        maker = HighOrder(rng)
        tree = getattr(maker, "cancelling" if kind == "cancel" else kind)(rng.randint(30, 60))
        if generate.leaves(tree) <= MAX_LEAVES:
            return kind, expr.to_text(tree, rng)


def main():
    options = replay.case_options("Compare the early order message with the expansion.")
    options.add_argument("--reference", required=True, help="the term-by-term program")
    options.add_argument("--probe", required=True)
    arguments = options.parse_args()
    return replay.compare_early_messages(arguments, "order:", make_case, "proven order", LEAST_TAKEN_SHARE)


if __name__ == "__main__":
    sys.exit(main())
