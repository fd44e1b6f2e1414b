# expr.py: expression trees of polyprim's input language, and their text.
# Unary minus binds tightest (-x^2 is (-x)^2), so the text is printed from the
# tree with the brackets that these rules need, never the other way round.
#
# A tree is a tuple whose first field names its kind:
#   ("num", text, value)        a literal; value is the exact Fraction of text
#   ("var", name)               x, y or z
#   ("add" | "sub" | "mul" | "div", left, right)
#   ("pow", base, exponent)     exponent a non-negative int
#   ("neg", operand)

# Binding levels, loosest first; an operand printed below the level that its
# position needs gets brackets.
SUM, PRODUCT, POWER, UNARY = 1, 2, 3, 4

LEVEL = {"add": SUM, "sub": SUM, "mul": PRODUCT, "div": PRODUCT,
         "pow": POWER, "neg": UNARY, "num": UNARY, "var": UNARY}
SYMBOL = {"add": "+", "sub": "-", "mul": "*", "div": "/"}


def to_text(tree, rng=None):
    """The input text for tree, full stop included. With rng, blanks, tabs
    or newlines around some binary operators and a few redundant brackets vary the text without
    changing the tree it parses to."""
    return render(tree, SUM, rng) + "."


def render(tree, need, rng):
    kind = tree[0]
    if kind in ("num", "var"):
        text = tree[1]
    elif kind == "neg":
        # The operand of unary minus is a literal, variable, bracket or
        # another unary minus.
        text = "-" + render(tree[1], UNARY, rng)
    elif kind == "pow":
        # '^' is left-associative: a power as base needs no brackets.
        text = render(tree[1], POWER, rng) + "^" + str(tree[2])
    else:
        # Binary operators are left-associative: the right operand of the
        # same rank needs brackets.
        level = LEVEL[kind]
        op = SYMBOL[kind]
        if rng is not None and rng.random() < 0.15:
            op = rng.choice((" ", "\n", "\t")) + op + " "
        text = render(tree[1], level, rng) + op + render(tree[2], level + 1, rng)
    if LEVEL[kind] < need or (rng is not None and rng.random() < 0.03):
        text = "(" + text + ")"
    return text


def has_quotient(tree):
    if tree[0] == "div":
        return True
    return any(isinstance(part, tuple) and has_quotient(part) for part in tree[1:])


def is_exact(tree):
    """True when every literal is a whole number."""
    if tree[0] == "num":
        return tree[2].denominator == 1
    return all(is_exact(part) for part in tree[1:] if isinstance(part, tuple))
