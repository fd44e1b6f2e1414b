#!/usr/bin/env python3
# exponent_limit.py: the program, which writes the exponent message before
# expanding when the term-by-term run is proven to reach that exponent first,
# against the term-by-term program on random inputs whose exponents pass
# 32767 (or come near it) while both finish quickly: standard output,
# standard error and exit status must be the same bytes. The probe names the
# cases that took the early message; a run in which too few did fails too,
# since it would not have tested the early message at all.
# Case k of seed s is the same on every run: --seed s --first k --count 1.
import sys
from fractions import Fraction

import expr
import generate
import replay

MAX_LEAVES = 200000      # summands of the whole expansion, see generate.leaves
LIMIT = 32767


def num(text):
    return ("num", text, Fraction(text))


def var(name):
    return ("var", name)


class PastLimit:
    """Products and powers of sums with one high exponent, in the shapes the
    mirror follows: sums, differences, signs, products, powers of sums and of
    powers, quotients after the exponent, literals that overflow."""

    def __init__(self, rng):
        self.rng = rng
        self.pieces = generate.Generator(rng, decimal=rng.random() < 0.3)

    def coefficient(self):
        rng = self.rng
        if rng.random() < 0.1:
            return num(rng.choice(("1E300", "1E200", "0.00000000001")))
        return self.pieces.literal()

    def high_monomial(self, h):
        """coef*v^h times a low monomial."""
        rng = self.rng
        tree = ("pow", var(rng.choice("xyz")), h)
        if rng.random() < 0.5:
            tree = ("mul", self.pieces.monomial(rng.randint(1, 3), small=True), tree)
        if rng.random() < 0.5:
            tree = ("mul", self.coefficient(), tree)
        return tree

    def high_sum(self, h):
        """Two to four summands, at least one of exponent about h."""
        rng = self.rng
        parts = [self.high_monomial(h)]
        for _ in range(rng.randint(1, 3)):
            if rng.random() < 0.3:
                parts.append(self.high_monomial(max(1, h - rng.randint(0, 50))))
            else:
                parts.append(self.pieces.monomial(rng.randint(0, 3), small=rng.random() < 0.7))
        rng.shuffle(parts)
        return generate.chain(rng, parts)[0]

    def near(self, limit):
        """An exponent from a little below to a little above limit."""
        return max(1, limit + self.rng.randint(-limit // 50 - 2, limit // 20 + 2))

    def power(self):
        rng = self.rng
        n = rng.randint(2, 40)
        return self.pieces.signed(("pow", self.high_sum(self.near(LIMIT // n)), n))

    def power_of_power(self):
        rng = self.rng
        inner = rng.randint(2, 3)
        n = rng.randint(2, 30)
        return ("pow", ("pow", self.high_sum(self.near(LIMIT // (inner * n))), inner), n)

    def product(self):
        rng = self.rng
        k = rng.randint(2, 60)
        left = ("pow", self.pieces.sum_base(1, 0, True), k)
        if rng.random() < 0.3:
            left = ("mul", left, self.high_sum(self.near(LIMIT // 2)))
        return self.pieces.signed(("mul", left, self.high_sum(LIMIT - k + rng.randint(-3, 40))))

    def nested(self):
        rng = self.rng
        inner = self.power() if rng.random() < 0.5 else self.product()
        variant = rng.randint(0, 3)
        if variant == 0:
            return ("mul", self.pieces.poly(rng.randint(1, 3)), inner)
        if variant == 1:
            return ("div", inner, self.pieces.poly(rng.randint(0, 2), 2))
        if variant == 2:
            return ("add", self.pieces.quotient(), inner)
        return ("pow", inner, 1)

    def beside(self, tree):
        """tree with up to two summands of low order around it."""
        rng = self.rng
        items = [tree] + [self.pieces.poly(rng.randint(0, 4)) for _ in range(rng.randint(0, 2))]
        rng.shuffle(items)
        return generate.chain(rng, items)[0]


KINDS = (("power", 0.3), ("power_of_power", 0.15), ("product", 0.3), ("nested", 0.25))


def make_case(rng):
    kind = rng.choices([k for k, _ in KINDS], [w for _, w in KINDS])[0]
    while True:
        maker = PastLimit(rng)
        tree = maker.beside(getattr(maker, kind)())
        if generate.leaves(tree) <= MAX_LEAVES:
            return kind, expr.to_text(tree, rng)


def main():
    options = replay.case_options("Compare the early exponent message with the expansion.")
    options.add_argument("--reference", required=True, help="the term-by-term program")
    options.add_argument("--probe", required=True)
    options.add_argument("--least-early-share", type=float, default=0.2,
                         help="of the cases, the early message at least this often")
    arguments = options.parse_args()
    return replay.compare_early_messages(arguments, "exponent:", make_case, "early exponent", arguments.least_early_share)


if __name__ == "__main__":
    sys.exit(main())
