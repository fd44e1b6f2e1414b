# replay.py: the options, the seeding, the runs and the early-message loop
# that the random differential runs share, so that case k of seed s is the
# same input on every run and --seed s --first k --count 1 replays it alone.
import argparse
import collections
import random
import subprocess
import time


def case_options(description):
    """A parser with --program and the choice of cases; callers add the rest."""
    options = argparse.ArgumentParser(description=description)
    options.add_argument("--program", required=True)
    options.add_argument("--count", type=int, default=300)
    options.add_argument("--seed", type=int, default=1)
    options.add_argument("--first", type=int, default=0, help="index of the first case")
    return options


def seeded_cases(arguments, prefix=""):
    """Each chosen case's index with its own generator, seeded from prefix, the seed and the index."""
    for index in range(arguments.first, arguments.first + arguments.count):
        yield index, random.Random("%s%d:%d" % (prefix, arguments.seed, index))


def run(program, text):
    """Standard output, standard error and status of the program on text; None past a minute."""
    try:
        done = subprocess.run([program], input=text.encode(), capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None
    return done.stdout, done.stderr, done.returncode


def probe_number(probe, text):
    """The number a probe prints last for text (a proven order, an early exponent), 0 when none."""
    result = run(probe, text)
    if result is None or result[2] != 0:
        return 0
    return int(result[0].decode().splitlines()[-1])


def compare_early_messages(arguments, prefix, make_case, found, least_share):
    """Runs each case's kind and text from make_case(rng) through the probe,
    the program and the reference: a difference fails, and so does a run in
    which fewer than least_share of the cases took the early message, since
    it would have tested little. found names the probe's number in a report.
    Returns the exit status."""
    started = time.time()
    failures = 0
    taken = collections.Counter()
    expanded = collections.Counter()
    for index, rng in seeded_cases(arguments, prefix):
        kind, text = make_case(rng)
        number = probe_number(arguments.probe, text)
        (taken if number else expanded)[kind] += 1
        got = run(arguments.program, text)
        want = run(arguments.reference, text)
        if got != want or got is None:
            failures += 1
            print("FAIL case %d of seed %d (%s, %s %d)\ninput: %s" % (index, arguments.seed, kind, found, number, text))
            for name, result in (("program", got), ("term by term", want)):
                print("%s: %s" % (name, "timed out" if result is None else
                                  "status %d, stdout %r, stderr %r" % (result[2], result[0][-300:], result[1][-300:])))
            print()
    total = sum(taken.values())
    print("seed %d: %d cases, %d differences, %d with the early message, %.1f s"
          % (arguments.seed, arguments.count, failures, total, time.time() - started))
    print("  early message: " + ", ".join("%s %d" % item for item in sorted(taken.items())))
    print("  expanded: " + ", ".join("%s %d" % item for item in sorted(expanded.items())))
    if total < least_share * arguments.count:
        print("too few cases took the early message: the comparison tested little")
        return 1
    return 1 if failures else 0
