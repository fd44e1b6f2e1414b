#!/usr/bin/env python3
"""check_with_sympy.py: checks the gallery's golden files against SymPy.

For every examples/NAME.txt it reads the expression (up to its closing full
stop) with a small parser of its own that follows polyprim's binding rules,
expands it with SymPy in exact rational arithmetic, lays the coefficients out
as the primitive does, and compares the text with tests/gallery/NAME.out and
the status with NAME.status. The program itself is never run here, so the
golden files are checked by a computation independent of it.

    check_with_sympy.py                 check every example
    check_with_sympy.py --print NAME    write the expected text of one example

Binding, tightest first: unary minus takes only the operand that follows it
(-x^2 is (-x)^2); '^' takes one whole-number literal and is left-associative;
'*' and '/'; then '+' and '-'; all left-associative. The gallery holds no
quotients, so a '/' is refused instead of being turned into comment lines.
"""
import pathlib
import re
import sys

try:
    import sympy
except ImportError:
    print("SymPy is not installed (python3-sympy): nothing checked")
    sys.exit(77)

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
GOLDEN = ROOT / "tests" / "gallery"
X, Y, Z = sympy.symbols("x y z")
PRUNE = sympy.Rational(1, 10**10)
MAX_ORDER = 34

# A number is digits with an optional fraction, or a fraction alone, and an
# optional exponent with an uppercase E. The gallery uses plain decimals only.
TOKEN = re.compile(r"\s*(?:(\d+\.\d+|\d+|\.\d+)(?:E(\d+))?|([xyz])(?![A-Za-z0-9_])|(.))", re.S)


class InputError(Exception):
    pass


def tokenize(text):
    """Tokens up to and including the closing full stop; the rest is unread."""
    tokens, position = [], 0
    while True:
        match = TOKEN.match(text, position)
        if match is None:
            raise InputError("no closing full stop")
        position = match.end()
        number, exponent, variable, char = match.groups()
        if number is not None:
            value = sympy.Rational(number) * 10 ** int(exponent or 0)
            tokens.append(("number", value))
        elif variable is not None:
            tokens.append(("variable", {"x": X, "y": Y, "z": Z}[variable]))
        elif char in "+-*/^().":
            tokens.append((char, None))
            if char == ".":
                return tokens
        else:
            raise InputError("unexpected character %r" % char)


class Parser:
    def __init__(self, tokens):
        self.tokens, self.at = tokens, 0

    def peek(self):
        return self.tokens[self.at][0]

    def take(self, kind):
        if self.peek() != kind:
            raise InputError("expected %r, found %r" % (kind, self.peek()))
        self.at += 1
        return self.tokens[self.at - 1][1]

    # input: sum '.'
    def parse(self):
        value = self.sum()
        self.take(".")
        return value

    # sum: product (('+' | '-') product)*
    def sum(self):
        value = self.product()
        while self.peek() in ("+", "-"):
            op = self.peek()
            self.take(op)
            right = self.product()
            value = value + right if op == "+" else value - right
        return value

    # product: power ('*' power)*; '/' is refused (see the file comment)
    def product(self):
        value = self.power()
        while self.peek() in ("*", "/"):
            if self.peek() == "/":
                raise InputError("quotients are not handled by this check")
            self.take("*")
            value = value * self.power()
        return value

    # power: unary ('^' whole-number literal)*
    def power(self):
        value = self.unary()
        while self.peek() == "^":
            self.take("^")
            exponent = self.take("number")
            if exponent != int(exponent) or not 0 <= exponent <= 32767:
                raise InputError("bad exponent %s" % exponent)
            value = value ** int(exponent)
        return value

    # unary: '-' unary | atom
    def unary(self):
        if self.peek() == "-":
            self.take("-")
            return -self.unary()
        return self.atom()

    # atom: number | variable | '(' sum ')'
    def atom(self):
        kind = self.peek()
        if kind in ("number", "variable"):
            return self.take(kind)
        self.take("(")
        value = self.sum()
        self.take(")")
        return value


def coefficients(expression):
    """Monomial exponents -> exact coefficient, negligible ones dropped."""
    poly = sympy.Poly(sympy.expand(expression), X, Y, Z)
    return {m: c for m, c in poly.terms() if abs(c) >= PRUNE}


def position(n, i, j, k):
    a = n - i
    b = a - j
    c = b - k
    return a * (a + 1) * (a + 2) // 6 + b * (b + 1) // 2 + c


def close_to_rounding_edge(value):
    """True when the sixth decimal of value sits within 1e-9 of a halfway
    point, where the program's double arithmetic could round the other way."""
    scaled = abs(value) * 10**6
    return abs(scaled - sympy.floor(scaled) - sympy.Rational(1, 2)) < sympy.Rational(1, 1000)


def coefficient_block(coefs, closing):
    """Coefficients ten to a line, as the QUARTIC and POLY forms lay them out."""
    text = "   <"
    for p, value in enumerate(coefs):
        if p > 0 and p % 10 == 0:
            text += "\n    "
        text += value + " "
    return text + closing


def primitive_text(terms):
    order = max((sum(m) for m in terms), default=0)
    if order > MAX_ORDER:
        raise InputError("order %d is above %d" % (order, MAX_ORDER))
    n = 4 if order == 3 else order
    count = (n + 1) * (n + 2) * (n + 3) // 6
    values = [sympy.Integer(0)] * count
    for (i, j, k), c in terms.items():
        values[position(n, i, j, k)] = c
    for value in values:
        if close_to_rounding_edge(value):
            raise InputError("coefficient %s is too close to a rounding edge" % value)
    f = ["%f" % float(v) for v in values]
    if n == 1:
        return "PLANE <%s %s %s> %s END_PLANE\n" % (f[0], f[1], f[2], f[3])
    if n == 2:
        return ("QUADRIC <%s %s %s>\n" % (f[0], f[4], f[7])
                + "        <%s %s %s>\n" % (f[1], f[2], f[5])
                + "        <%s %s %s> %s\n" % (f[3], f[6], f[8], f[9])
                + "END_QUADRIC\n")
    if n == 4:
        return "QUARTIC\n" + coefficient_block(f, "> STURM\n") + "END_QUARTIC\n"
    return "POLY %d\n" % n + coefficient_block(f, ">\n") + "END_POLY\n"


def expected_text(example):
    tokens = tokenize(example.read_text())
    return primitive_text(coefficients(Parser(tokens).parse()))


def check(example):
    """Returns a list of problems; empty when the golden files agree."""
    case = GOLDEN / example.stem
    try:
        want = expected_text(example)
    except InputError as error:
        return ["%s: %s" % (example.name, error)]
    problems = []
    out, status = case.with_suffix(".out"), case.with_suffix(".status")
    if not out.exists() or out.read_text() != want:
        problems.append("%s differs from SymPy's expansion" % out.name)
    if not status.exists() or status.read_text().strip() != "0":
        problems.append("%s should hold 0" % status.name)
    return problems


def main(argv):
    if len(argv) == 3 and argv[1] == "--print":
        sys.stdout.write(expected_text(EXAMPLES / (argv[2] + ".txt")))
        return 0
    examples = sorted(EXAMPLES.glob("*.txt"))
    failed = 0
    for example in examples:
        problems = check(example)
        for problem in problems:
            print("FAIL", problem)
        if problems:
            failed += 1
        else:
            written = (GOLDEN / example.stem).with_suffix(".out").read_text()
            count = len(re.findall(r"-?\d+\.\d{6}", written))
            terms = coefficients(Parser(tokenize(example.read_text())).parse())
            print("ok   %s: %d coefficients match (%d of them nonzero)"
                  % (example.stem, count, len(terms)))
    print("%d of %d examples match SymPy" % (len(examples) - failed, len(examples)))
    return 1 if failed or not examples else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
