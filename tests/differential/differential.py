#!/usr/bin/env python3
# differential.py: runs polyprim on random expressions and compares every
# coefficient it writes with SymPy's expansion of the same expression. With
# --reference (the term-by-term program), powers of sums above 34 are drawn
# too, whose wrapped binomials SymPy does not share: for them the bytes, the
# standard error and the status must be the reference's.
# Case k of seed s is the same on every run with the same options, so
# --seed s --first k --count 1 replays a failure.
import collections
import subprocess
import sys
import time

import check
import generate
import replay

FORMS = {0: "POLY 0", 1: "PLANE", 2: "QUADRIC", 3: "QUARTIC (cubic)", 4: "QUARTIC"}


def form_name(case):
    if case.kind == "wrapped":
        return "judged by the reference"
    order = max((sum(m) for m in case.terms), default=0)
    if order > 34:
        return "order above 34"
    return FORMS.get(order, "POLY 5-34")


def run(program, text):
    try:
        done = subprocess.run([program], input=text, capture_output=True, text=True, timeout=120)
    except subprocess.TimeoutExpired:
        return "", "timed out after 120 s\n", None
    return done.stdout, done.stderr, done.returncode


def report(index, seed, case, problems, stdout):
    print("FAIL case %d of seed %d (%s, %s)" % (index, seed, case.kind,
                                             "exact" if case.exact else "within tolerance"))
    print("input: " + case.text)
    for problem in problems:
        print(problem)
    if len(stdout) < 4000:
        print("standard output:\n" + stdout, end="" if stdout.endswith("\n") else "\n")
    print()


def main():
    options = replay.case_options("Compare polyprim with SymPy on random expressions.")
    options.add_argument("--reference", help="the term-by-term program, which judges powers of sums above 34")
    arguments = options.parse_args()

    started = time.time()
    failures = 0
    kinds = collections.Counter()
    forms = collections.Counter()
    for index, rng in replay.seeded_cases(arguments):
        case = generate.make_case(rng, with_reference=arguments.reference is not None)
        forms[form_name(case)] += 1
        stdout, stderr, status = run(arguments.program, case.text)
        if case.kind == "wrapped":
            kinds[case.kind] += 1
            problems = check.same_as_reference((stdout, stderr, status), run(arguments.reference, case.text))
        else:
            kinds[case.kind + (" exact" if case.exact else " tolerance")] += 1
            problems = check.check(case, stdout, stderr, status)
        if problems:
            failures += 1
            report(index, arguments.seed, case, problems, stdout)
    print("seed %d: %d cases, %d differences, %.1f s"
          % (arguments.seed, arguments.count, failures, time.time() - started))
    print("  kinds: " + ", ".join("%s %d" % item for item in sorted(kinds.items())))
    print("  forms: " + ", ".join("%s %d" % item for item in sorted(forms.items())))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
