# primitive.py: the coefficient layout of polyprim's primitives, and a parser
# that reads a primitive's text back into its coefficients.
# Parsing checks the bytes too: the numbers found are laid out again by the
# rules below and the result must equal the text read.
import re

MAX_ORDER = 34
NUMBER = re.compile(r"-?\d+\.\d+")

# QUADRIC writes its ten coefficients in this order of positions:
# x^2 y^2 z^2, then xy xz yz, then x y z and the constant.
QUADRIC_ORDER = [0, 4, 7, 1, 2, 5, 3, 6, 8, 9]


class LayoutError(Exception):
    pass


def layout_order(n):
    """A cubic is written as a quartic."""
    return 4 if n == 3 else n


def count(n):
    return (n + 1) * (n + 2) * (n + 3) // 6


def coef_index(n, i, j, k):
    a = n - i
    b = a - j
    c = b - k
    return a * (a + 1) * (a + 2) // 6 + b * (b + 1) // 2 + c


def monomials(n):
    """Exponents (i, j, k) of order n in position order: descending
    lexicographic, x^n first and the constant last."""
    return [(i, j, k)
            for i in range(n, -1, -1)
            for j in range(n - i, -1, -1)
            for k in range(n - i - j, -1, -1)]


def render(n, numbers):
    """The text of the primitive of layout order n whose coefficients, in
    position order, are written as the strings in numbers."""
    if n == 1:
        return "PLANE <%s %s %s> %s END_PLANE\n" % tuple(numbers)
    if n == 2:
        q = [numbers[p] for p in QUADRIC_ORDER]
        return ("QUADRIC <%s %s %s>\n" % tuple(q[0:3])
                + "        <%s %s %s>\n" % tuple(q[3:6])
                + "        <%s %s %s> %s\n" % tuple(q[6:10])
                + "END_QUADRIC\n")
    head = "QUARTIC\n   <" if n == 4 else "POLY %d\n   <" % n
    tail = "> STURM\nEND_QUARTIC\n" if n == 4 else ">\nEND_POLY\n"
    body = "".join(("\n    " if p > 0 and p % 10 == 0 else "") + number + " "
                   for p, number in enumerate(numbers))
    return head + body + tail


def parse(text):
    """(layout order, coefficient strings in position order) of a primitive;
    LayoutError when the text is not exactly a primitive's layout."""
    first = text.split("\n", 1)[0]
    found = re.fullmatch(r"POLY (\d+)", first)
    if first.startswith("PLANE <"):
        n, numbers = 1, NUMBER.findall(text)
    elif first.startswith("QUADRIC <"):
        n, layout = 2, NUMBER.findall(text)
        numbers = [None] * len(layout)
        if len(layout) == 10:
            for place, position in enumerate(QUADRIC_ORDER):
                numbers[position] = layout[place]
    elif first == "QUARTIC":
        n, numbers = 4, NUMBER.findall(text)
    elif found and int(found.group(1)) not in (1, 2, 3, 4):
        n = int(found.group(1))
        numbers = NUMBER.findall(text[len(first):])
    else:
        raise LayoutError("no primitive starts with %r" % first)
    if n > MAX_ORDER or len(numbers) != count(n):
        raise LayoutError("order %d with %d coefficients" % (n, len(numbers)))
    if render(n, numbers) != text:
        raise LayoutError("layout differs; laid out again it reads:\n"
                          + render(n, numbers))
    return n, numbers
