# replay.py: the options, the seeding and the runs that the random
# differential runs share, so that case k of seed s is the same input on
# every run and --seed s --first k --count 1 replays it alone.
import argparse
import random
import subprocess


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
