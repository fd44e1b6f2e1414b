#!/usr/bin/env python3
"""Whole-process wall time of polyprim on the large-input shapes at 1x, 2x and
4x their base size, to show that time grows linearly with the input. Prints a
markdown table (median of five runs); nothing here asserts a timing.
    bench/scale.py [path/to/polyprim]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def summands(n):
    return "+".join(("x", "y", "z", "1")[i % 4] for i in range(n))


# name, base size, size unit, input for a size
SHAPES = [
    ("sum of monomials", 1_000_000, "summands", lambda n: summands(n) + ".\n"),
    ("twice a sum", 1_000_000, "summands", lambda n: "2*(" + summands(n) + ").\n"),
    ("product of factors", 1_000_000, "factors", lambda n: "1*" * (n - 1) + "x.\n"),
    ("quotient of a sum", 1_000_000, "summands", lambda n: "(" + summands(n) + ")/y.\n"),
    ("blanks around x+y", 10_000_000, "bytes", lambda n: "x" + " \t\r\n" * (n // 4) + "+y.\n"),
    ("identifier", 100_000, "characters", lambda n: "x+Q" + "a" * (n - 1) + ".\n"),
    ("number", 100_000, "digits", lambda n: "x+" + "0" * (n - 1) + "2.\n"),
]


def median_time(program, path, runs=5):
    times = []
    for _ in range(runs):
        with open(path, "rb") as stdin:
            start = time.perf_counter()
            subprocess.run([program], stdin=stdin, stdout=subprocess.DEVNULL, check=False)
            times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "polyprim")
    print("| input | 1x | 2x | 4x | 4x / 1x |")
    print("|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as work:
        for name, base, unit, make in SHAPES:
            cells = []
            for factor in (1, 2, 4):
                path = os.path.join(work, "input.txt")
                with open(path, "w") as f:
                    f.write(make(base * factor))
                cells.append(median_time(program, path))
            print("| %s (%s %s) | %.0f ms | %.0f ms | %.0f ms | %.1f |"
                  % (name, format(base, ","), unit, *(1000 * t for t in cells), cells[2] / cells[0]))


if __name__ == "__main__":
    main()
