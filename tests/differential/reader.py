# reader.py: parses the input language back into a tree, by polyprim's
# binding rules. Only the self-test uses it, to prove that expr.to_text
# prints every tree as text that means that same tree.
import re
from fractions import Fraction

TOKEN = re.compile(r"\s*(?:(\d+(?:\.\d+)?)|([xyz])|(.))")


class ParseError(Exception):
    pass


def parse(text):
    tokens = []
    for number, var, char in TOKEN.findall(text.rstrip()):
        if number:
            tokens.append(("num", number, Fraction(number)))
        elif var:
            tokens.append(("var", var))
        else:
            tokens.append((char,))
    reader = Reader(tokens)
    tree = reader.sum()
    reader.expect(".")
    if reader.position != len(tokens):
        raise ParseError("text after the full stop")
    return tree


class Reader:
    def __init__(self, tokens):
        self.tokens = tokens
        self.position = 0

    def peek(self):
        if self.position < len(self.tokens):
            return self.tokens[self.position][0]
        return None

    def take(self):
        token = self.tokens[self.position]
        self.position += 1
        return token

    def expect(self, kind):
        if self.peek() != kind:
            raise ParseError("expected %r at token %d" % (kind, self.position))
        return self.take()

    # sum: product { ('+' | '-') product }
    def sum(self):
        tree = self.product()
        while self.peek() in ("+", "-"):
            kind = "add" if self.take()[0] == "+" else "sub"
            tree = (kind, tree, self.product())
        return tree

    # product: power { ('*' | '/') power }
    def product(self):
        tree = self.power()
        while self.peek() in ("*", "/"):
            kind = "mul" if self.take()[0] == "*" else "div"
            tree = (kind, tree, self.power())
        return tree

    # power: unary { '^' NUMBER }, the literal a whole number
    def power(self):
        tree = self.unary()
        while self.peek() == "^":
            self.take()
            value = self.expect("num")[2]
            if value.denominator != 1:
                raise ParseError("exponent %s is not whole" % value)
            tree = ("pow", tree, int(value))
        return tree

    # unary: '-' unary | NUMBER | VAR | '(' sum ')'
    def unary(self):
        kind = self.peek()
        if kind == "-":
            self.take()
            return ("neg", self.unary())
        if kind in ("num", "var"):
            return self.take()
        if kind == "(":
            self.take()
            tree = self.sum()
            self.expect(")")
            return tree
        raise ParseError("unexpected %r at token %d" % (kind, self.position))
