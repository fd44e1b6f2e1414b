#!/usr/bin/env python3
# selftest.py: checks the differential test's own parts on hand-written
# primitives and on the grammar's binding rules, so that a difference it
# reports is the program's and not the harness's.
import random
import unittest
from fractions import Fraction

import check
import expr
import generate
import primitive
import reader

QUARTIC_SURFACE = (  # x^4 + y^4 + z^4 - 1
    "QUARTIC\n"
    "   <1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 \n"
    "    0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 \n"
    "    1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 \n"
    "    1.000000 0.000000 0.000000 0.000000 -1.000000 > STURM\n"
    "END_QUARTIC\n")


def case_of(terms, quotients=0, exact=True, bound=None):
    return generate.Case(text="", kind="poly", exact=exact, terms=terms,
                         bound=bound or {m: abs(c) for m, c in terms.items()},
                         quotients=quotients)


class Layout(unittest.TestCase):
    def test_positions_follow_descending_exponents(self):
        for n in range(0, 35):
            order = primitive.monomials(n)
            self.assertEqual(len(order), primitive.count(n))
            self.assertEqual([primitive.coef_index(n, *m) for m in order], list(range(len(order))))
        self.assertEqual(primitive.monomials(2), [(2, 0, 0), (1, 1, 0), (1, 0, 1), (1, 0, 0), (0, 2, 0),
                                                  (0, 1, 1), (0, 1, 0), (0, 0, 2), (0, 0, 1), (0, 0, 0)])
        self.assertEqual(primitive.count(34), 7770)

    def test_hand_written_primitives(self):
        rows = [
            ("PLANE <2.000000 3.000000 -1.000000> 4.000000 END_PLANE\n", 1,
             ["2.000000", "3.000000", "-1.000000", "4.000000"]),
            ("QUADRIC <1.000000 2.000000 3.000000>\n"
             "        <4.000000 5.000000 6.000000>\n"
             "        <7.000000 8.000000 9.000000> -1.000000\n"
             "END_QUADRIC\n", 2,
             # x^2 xy xz x y^2 yz y z^2 z constant
             ["1.000000", "4.000000", "5.000000", "7.000000", "2.000000",
              "6.000000", "8.000000", "3.000000", "9.000000", "-1.000000"]),
            ("POLY 0\n   <5.000000 >\nEND_POLY\n", 0, ["5.000000"]),
        ]
        for text, n, numbers in rows:
            with self.subTest(text=text):
                self.assertEqual(primitive.parse(text), (n, numbers))
        n, numbers = primitive.parse(QUARTIC_SURFACE)
        self.assertEqual(n, 4)
        self.assertEqual([i for i, v in enumerate(numbers) if v != "0.000000"], [0, 20, 30, 34])

    def test_poly_five_has_six_lines(self):
        text = primitive.render(5, ["0.000000"] * 56)
        self.assertEqual(text.count("\n"), 8)
        self.assertTrue(text.startswith("POLY 5\n   <0.000000 "))
        self.assertTrue(text.endswith(" 0.000000 >\nEND_POLY\n"))
        self.assertEqual(primitive.parse(text)[0], 5)

    def test_layout_faults_are_refused(self):
        rows = [
            "PLANE <2.000000 3.000000 -1.000000>4.000000 END_PLANE\n",   # blank missing
            QUARTIC_SURFACE.replace("> STURM", ">"),
            QUARTIC_SURFACE.replace("\n    1.000000 0.000000 0.000000 0.000000 -1.000000",
                                    " 1.000000 0.000000 0.000000 0.000000 -1.000000"),
            "POLY 4\n" + QUARTIC_SURFACE.split("\n", 1)[1],            # a quartic as POLY
            "POLY 0\n   <5.000000>\nEND_POLY\n",
            "POLY 1\n   <1.000000 0.000000 0.000000 0.000000 >\nEND_POLY\n",
        ]
        for text in rows:
            with self.subTest(text=text):
                with self.assertRaises(primitive.LayoutError):
                    primitive.parse(text)


class Judging(unittest.TestCase):
    def test_cubic_goes_in_quartic_positions(self):
        case = case_of({(3, 0, 0): Fraction(1), (0, 0, 0): Fraction(-2)})
        numbers = ["0.000000"] * 35
        numbers[3], numbers[34] = "1.000000", "-2.000000"
        self.assertEqual(check.check(case, primitive.render(4, numbers), "", 0), [])
        numbers[0] = "1.000000"
        self.assertNotEqual(check.check(case, primitive.render(4, numbers), "", 0), [])

    def test_exact_cases_match_byte_for_byte(self):
        case = case_of({(1, 0, 0): Fraction(1)})
        plane = "PLANE <1.000000 0.000000 0.000000> %s END_PLANE\n"
        self.assertEqual(check.check(case, plane % "0.000000", "", 0), [])
        self.assertNotEqual(check.check(case, plane % "-0.000000", "", 0), [])
        self.assertNotEqual(check.check(case, plane % "0.000001", "", 0), [])

    def test_tolerance_follows_the_magnitudes_added(self):
        case = case_of({(1, 0, 0): Fraction(21, 10)}, exact=False,
                       bound={(1, 0, 0): Fraction(10 ** 6)})
        plane = "PLANE <%s 0.000000 0.000000> 0.000000 END_PLANE\n"
        self.assertEqual(check.check(case, plane % "2.100001", "", 0), [])
        self.assertNotEqual(check.check(case, plane % "2.100100", "", 0), [])

    def test_rounding_may_not_hide_a_wrong_form(self):
        case = case_of({(1, 0, 0): Fraction(1)}, exact=False)
        residue = ["0.000000"] * 10
        residue[3] = "1.000000"
        self.assertEqual(check.check(case, primitive.render(2, residue), "", 0), [])
        residue[0] = "0.500000"
        self.assertNotEqual(check.check(case, primitive.render(2, residue), "", 0), [])

    def test_comment_lines_and_messages(self):
        case = case_of({}, quotients=2)
        empty = "POLY 0\n   <0.000000 >\nEND_POLY\n"
        comment = " { Omitting term: (x/y)} \n"
        self.assertEqual(check.check(case, comment * 2 + empty, "", 0), [])
        self.assertNotEqual(check.check(case, comment + empty, "", 0), [])
        self.assertNotEqual(check.check(case, comment * 2 + empty, "", 1), [])
        high = case_of({(35, 0, 0): Fraction(1)})
        self.assertEqual(check.check(high, check.ORDER_MESSAGE % 35, "", 1), [])
        self.assertNotEqual(check.check(high, check.ORDER_MESSAGE % 35, "", 0), [])


class Printing(unittest.TestCase):
    def test_binding_rules(self):
        x, y = ("var", "x"), ("var", "y")
        two = ("num", "2", Fraction(2))
        rows = [
            ("-x^2.", ("pow", ("neg", x), 2)),
            ("-(x^2).", ("neg", ("pow", x, 2))),
            ("-x*y.", ("mul", ("neg", x), y)),
            ("x*-y.", ("mul", x, ("neg", y))),
            ("x--y.", ("sub", x, ("neg", y))),
            ("x^2^2.", ("pow", ("pow", x, 2), 2)),
            ("x-(x-y).", ("sub", x, ("sub", x, y))),
            ("x/(x*y).", ("div", x, ("mul", x, y))),
            ("(x+y)^2.", ("pow", ("add", x, y), 2)),
            ("2*(x/y).", ("mul", two, ("div", x, y))),
        ]
        for text, tree in rows:
            with self.subTest(text=text):
                self.assertEqual(reader.parse(text), tree)
                self.assertEqual(expr.to_text(tree), text)

    def test_generated_text_means_its_tree(self):
        rng = random.Random(7)
        for _ in range(300):
            generator = generate.Generator(rng, decimal=rng.random() < 0.5)
            tree = generator.cancelling() if rng.random() < 0.2 else generator.with_quotients()[0]
            text = expr.to_text(tree, rng)
            self.assertEqual(reader.parse(text), tree, text)


if __name__ == "__main__":
    unittest.main()
