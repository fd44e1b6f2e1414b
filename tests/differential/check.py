# check.py: judges polyprim's output for one case against SymPy's polynomial.
# Exact cases (whole literals, every intermediate below 2^53, where doubles
# compute without rounding) must match byte for byte. Other cases differ by
# rounding only: the program rounds each product and sum to a double, and
# "%f" rounds the result to 5e-7. The rounding of a coefficient grows with
# the magnitudes added up for it, which reference.polynomial bounds, so the
# tolerance is 1e-6 plus 1e-11 times that bound (room for thousands of
# roundings, yet a million times tighter than a single wrong term).
from decimal import Decimal
from fractions import Fraction

import primitive

COMMENT_START = " { Omitting term: "
COMMENT_END = "} \n"
ORDER_MESSAGE = ("Polynomial is of order %d, this would require more memory\n"
                 "that can be handled at one time.\n")


def describe(monomial):
    return "x^%d y^%d z^%d" % monomial


def expected_numbers(case, n):
    return ["%f" % float(case.terms.get(m, 0)) for m in primitive.monomials(n)]


def tolerance(case, monomial):
    return 1e-6 + 1e-11 * float(case.bound.get(monomial, 0))


def split_comments(stdout):
    lines = stdout.splitlines(keepends=True)
    comments = 0
    while comments < len(lines) and lines[comments].startswith(COMMENT_START):
        comments += 1
    return lines[:comments], "".join(lines[comments:])


def check(case, stdout, stderr, status):
    """A list of problems, empty when the output is right."""
    problems = []
    if stderr:
        problems.append("standard error is not empty:\n" + stderr)
    order = max((sum(m) for m in case.terms), default=0)
    if order > primitive.MAX_ORDER:
        if status != 1:
            problems.append("exit status %s, expected 1" % status)
        if stdout != ORDER_MESSAGE % order:
            problems.append("expected the order message for %d, got:\n%s" % (order, stdout))
        return problems
    if status != 0:
        problems.append("exit status %s, expected 0" % status)
    comments, body = split_comments(stdout)
    bad = [line for line in comments if not line.endswith(COMMENT_END)]
    if bad:
        problems.append("malformed comment line %r" % bad[0])
    if len(comments) != case.quotients:
        problems.append("%d comment lines, expected %d" % (len(comments), case.quotients))
    try:
        got_order, got_numbers = primitive.parse(body)
    except primitive.LayoutError as error:
        problems.append("unreadable primitive (%s):\n%s" % (error, body))
        return problems
    return problems + compare(case, order, got_order, got_numbers)


def same_as_reference(got, want):
    """Problems of a run (stdout, stderr, status) against the reference's."""
    problems = []
    for what, mine, theirs in zip(("standard output", "standard error", "exit status"), got, want):
        if mine != theirs:
            shown = [text if not isinstance(text, str) or len(text) < 4000 else text[:4000] + "..."
                     for text in (theirs, mine)]
            problems.append("%s differs from the reference's:\nreference: %r\nprogram:   %r" % (what, *shown))
    return problems


def compare(case, order, got_order, got_numbers):
    want_order = primitive.layout_order(order)
    got = {m: Fraction(Decimal(text))
           for m, text in zip(primitive.monomials(got_order), got_numbers)}
    monomials = sorted(set(got) | set(primitive.monomials(want_order)), reverse=True)
    if case.exact:
        if got_order == want_order and got_numbers == expected_numbers(case, want_order):
            return []
        wrong = [m for m in monomials
                 if "%f" % float(got.get(m, 0)) != "%f" % float(case.terms.get(m, 0))]
        return [difference(case, want_order, got_order, got, wrong)]
    wrong = [m for m in monomials
             if abs(float(got.get(m, 0) - case.terms.get(m, 0))) > tolerance(case, m)]
    if got_order != want_order and not wrong:
        # A form of another order is a rounding effect only when every
        # coefficient above the lower of the two orders is zero within
        # tolerance on both sides.
        lowest = min(order, 3 if got_order == 4 else got_order)
        wrong = [m for m in monomials if sum(m) > lowest
                 and max(abs(float(got.get(m, 0))), abs(float(case.terms.get(m, 0))))
                 > tolerance(case, m)]
        if not wrong:
            return []
    elif not wrong:
        return []
    return [difference(case, want_order, got_order, got, wrong)]


def difference(case, want_order, got_order, got, wrong):
    """The report of a wrong primitive: forms, first differing monomial,
    both arrays when short, else the differing coefficients."""
    lines = []
    if got_order != want_order:
        lines.append("primitive of order %d expected, order %d written" % (want_order, got_order))
    monomials = sorted(set(got) | set(primitive.monomials(want_order)), reverse=True)
    if wrong:
        m = wrong[0]
        lines.append("first differing monomial %s: expected %s (%f), got %f"
                     % (describe(m), case.terms.get(m, 0), float(case.terms.get(m, 0)),
                        float(got.get(m, 0))))
    if len(monomials) <= 35:
        lines.append("monomials: " + " ".join(describe(m).replace(" ", "") for m in monomials))
        lines.append("expected:  " + " ".join("%f" % float(case.terms.get(m, 0)) for m in monomials))
        lines.append("got:       " + " ".join("%f" % float(got.get(m, 0)) for m in monomials))
    else:
        lines.append("%d of %d coefficients differ; the first 20:" % (len(wrong), len(monomials)))
        for m in wrong[:20]:
            lines.append("  %s: expected %f, got %f"
                         % (describe(m), float(case.terms.get(m, 0)), float(got.get(m, 0))))
    return "\n".join(lines)
