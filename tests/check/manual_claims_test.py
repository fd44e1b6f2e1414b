#!/usr/bin/env python3
# manual_claims_test.py: every message and hint that the manual of
# polyprim-check quotes under WARNINGS and ERRORS appears in the expected
# standard error of some golden case, so that the manual cannot promise a
# hint the program no longer gives. A "..." in a quote stands for any text.
#   manual_claims_test.py MANUAL CHECK_GOLDEN_DIR
import glob
import os
import re
import sys
import unittest

MANUAL = GOLDEN = None

# Quoted in the manual, but shown by other tests: they need a failing
# allocation or an unwritable standard output, which a golden case cannot
# arrange.
ELSEWHERE = {
    "Failed to allocate": "tests/limits and the fuzz target's failing allocations",
    "Positive coefficients only,": "no input reaches it: the parser refuses a '-' after '^' first",
    "polyprim-check: cannot write standard output:": "tests/write_failure_test.sh",
}

ESCAPES = [("\\-", "-"), ("\\(ha", "^"), ("\\(S2", "\u00b2"), ("\\(mi", "\u2212"), ("\\e", "\\")]


def plain(text):
    for escape, character in ESCAPES:
        text = text.replace(escape, character)
    return text


def quoted_claims(manual):
    """The quoted arguments of .B, .BR and .BI lines under WARNINGS and
    ERRORS that hold a blank: messages and hints, not single words."""
    section = None
    claims = []
    for line in manual.splitlines():
        if line.startswith(".SH"):
            section = line[4:].strip().strip('"')
            continue
        if section not in ("WARNINGS", "ERRORS") or not re.match(r"^\.(B|BR|BI|RB|IB) ", line):
            continue
        for argument in re.findall(r'"([^"]*)"', line):
            if " " in argument:
                claims.append(plain(argument))
    return claims


class ManualClaims(unittest.TestCase):
    def test_every_quoted_message_is_in_a_golden_case(self):
        shown = ""
        for path in glob.glob(os.path.join(GOLDEN, "**", "*.err"), recursive=True):
            shown += open(path, encoding="utf-8").read()
        claims = quoted_claims(open(MANUAL, encoding="utf-8").read())
        self.assertGreater(len(claims), 20)
        for claim in claims:
            if any(claim.startswith(prefix) for prefix in ELSEWHERE):
                continue
            for piece in claim.split("..."):
                piece = piece.strip()
                if piece:
                    with self.subTest(claim=claim):
                        self.assertIn(piece, shown)


if __name__ == "__main__":
    MANUAL, GOLDEN = sys.argv[1:3]
    del sys.argv[1:3]
    unittest.main()
