#!/usr/bin/env python3
# small_inputs.py: how many inputs of at most 40 bytes still keep the program
# busy for more than a second. The inputs are the files of a corpus directory
# (the fuzz corpus, say) and generated powers of sums; each runs once, with a
# time limit and a memory limit, and every slow one is listed with the order
# the probe proves for it (0: the program expands it), to be sorted by cause.
#   bench/small_inputs.py PROGRAM PROBE [--corpus DIR] [--generated N]
import argparse
import os
import random
import resource
import subprocess
import sys

MAX_BYTES = 40
MEMORY_LIMIT = 4 << 30  # a runaway input ends with the allocation message instead

SUMS = ["x+1", "x+y", "x-1", "x+y+z+1", "x^2+y^2+z^2-1", "x+1+1", "1+x", "x*y+z", "x+w",
        "x-x+1", "x+0.5", "2*x+3*y", "x+y-x", "0.00001*x+1", "x^2-y", "x+y+z", "1E100*x+1"]
EXPONENTS = [35, 40, 60, 100, 200, 300, 400, 1000, 2000, 4342, 10000, 32767]


def generated(count, rng):
    """Powers of sums in a few shapes, at most MAX_BYTES each."""
    shapes = ["({s})^{n}.", "({s})^{n}^{k}.", "({s})^{n}*({t}).", "({s})^{n}-({s})^{n}.",
              "({s})^{n}/x.", "({s})^{n}+1/x.", "(({s})^1)^{n}.", "({s})^{k}*({t})^{n}.",
              "-({s})^{n}+({t})^{m}."]
    seen = set()
    while len(seen) < count:
        text = rng.choice(shapes).format(s=rng.choice(SUMS), t=rng.choice(SUMS), n=rng.choice(EXPONENTS),
                                         m=rng.choice(EXPONENTS), k=rng.randint(2, 4))
        if len(text) <= MAX_BYTES:
            seen.add(text.encode())
    return sorted(seen)


def corpus(directory):
    inputs = []
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), "rb") as f:
            data = f.read(MAX_BYTES + 1)
        if len(data) <= MAX_BYTES:
            inputs.append(data)
    return inputs


def limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))


def run(program, data, seconds):
    """The exit status, or None when the run took longer than seconds."""
    try:
        done = subprocess.run([program], input=data, capture_output=True, timeout=seconds,
                              preexec_fn=limit_memory)
    except subprocess.TimeoutExpired:
        return None
    return done.returncode


def proven_order(probe, data):
    done = subprocess.run([probe], input=data, capture_output=True, timeout=60)
    lines = done.stdout.decode(errors="replace").splitlines()
    return int(lines[-1]) if done.returncode == 0 and lines else 0


def main():
    options = argparse.ArgumentParser(description="Count small inputs that take more than a second.")
    options.add_argument("program")
    options.add_argument("probe")
    options.add_argument("--corpus")
    options.add_argument("--generated", type=int, default=1000)
    options.add_argument("--seconds", type=float, default=1.0)
    arguments = options.parse_args()

    inputs = generated(arguments.generated, random.Random(1))
    if arguments.corpus:
        inputs += corpus(arguments.corpus)
    slow = []
    for data in inputs:
        if run(arguments.program, data, arguments.seconds) is None:
            slow.append(data)
    print("%d inputs of at most %d bytes, %d take more than %g s" % (len(inputs), MAX_BYTES, len(slow),
                                                                    arguments.seconds))
    for data in slow:
        print("  proven order %5d: %r" % (proven_order(arguments.probe, data), data))
    return 0


if __name__ == "__main__":
    sys.exit(main())
