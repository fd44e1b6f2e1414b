#!/usr/bin/env python3
# small_inputs.py: how many inputs of at most 40 bytes still keep the program
# busy for more than a second. The inputs are the files of a corpus directory
# (the fuzz corpus, say) and generated powers of sums; each runs once, with a
# time limit and a memory limit, and every slow one is listed with the order
# the probe proves for it (0: the program expands it) and its class, the
# first cause of a long run that its text shows (see input_class); a count
# per class ends the report.
#   bench/small_inputs.py PROGRAM PROBE [--corpus DIR] [--generated N]
import argparse
import os
import random
import re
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


def largest_exponent(text):
    """The largest exponent of one variable that multiplying the text out
    term by term forms, cancellation aside; 0 for text that does not parse."""
    tokens = re.findall(r"[0-9][0-9A-F]*(?:\.[0-9A-F]+)?|\.[0-9A-F]+|[a-zA-Z_][a-zA-Z0-9_]*|\S", text)
    at = [0]

    def peek():
        return tokens[at[0]] if at[0] < len(tokens) else None

    def take():
        at[0] += 1
        return tokens[at[0] - 1]

    def operand():  # per variable, the largest exponent
        token = take()
        if token == "(":
            degrees = sum_of_products()
            take()
            return degrees
        if token == "-":
            return operand()
        return [int(token == variable) for variable in "xyz"]

    def power():
        degrees = operand()
        while peek() == "^":
            take()
            exponent = int(float(take()))
            degrees = [d * exponent for d in degrees]
        return degrees

    def product():
        degrees = power()
        while peek() in ("*", "/"):
            divide = take() == "/"
            right = power()
            if not divide:
                degrees = [a + b for a, b in zip(degrees, right)]
        return degrees

    def sum_of_products():
        degrees = product()
        while peek() in ("+", "-"):
            take()
            degrees = [max(a, b) for a, b in zip(degrees, product())]
        return degrees

    try:
        return max(sum_of_products())
    except (IndexError, ValueError):
        return 0


# Causes of a long run, checked in this order.
CLASSES = [
    ("exponent above 32767", lambda text: largest_exponent(text) > 32767),
    ("overflow on the way", lambda text: "1E100" in text),
    ("quotient holding the expansion", lambda text: re.search(r"\)\^[0-9]+/x\.$", text) is not None),
    ("negligible lead", lambda text: "0.00001" in text),
    ("leads of both signs, or other", lambda text: True),
]


def input_class(data):
    text = data.decode(errors="replace")
    return next(name for name, matches in CLASSES if matches(text))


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
    counts = {name: 0 for name, _ in CLASSES}
    for data in slow:
        counts[input_class(data)] += 1
        print("  proven order %5d, %s: %r" % (proven_order(arguments.probe, data), input_class(data), data))
    print("by class: " + "; ".join("%s %d" % (name, count) for name, count in counts.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
