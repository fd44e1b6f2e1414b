#!/usr/bin/env python3
"""Writes the benchmark inputs into bench/inputs/. Small ones are committed;
the large generated ones come from a fixed seed, so every run measures the
same bytes."""
import os
import random

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "inputs")


def write(name, text):
    with open(os.path.join(HERE, name + ".txt"), "w") as f:
        f.write(text)


def random_monomial(rng, max_degree):
    factors = [str(rng.randint(1, 99))]
    remaining = rng.randint(0, max_degree)
    for name in "xyz":
        exponent = rng.randint(0, remaining)
        remaining -= exponent
        if exponent == 1:
            factors.append(name)
        elif exponent > 1:
            factors.append("%s^%d" % (name, exponent))
    return "*".join(factors)


def random_sum(rng, count, max_degree):
    parts = [random_monomial(rng, max_degree) for _ in range(count)]
    return " + ".join(parts) + ".\n"


def planes(count):
    rng = random.Random(10)
    factors = []
    for _ in range(count):
        a, b, c, d = (rng.randint(1, 5) for _ in range(4))
        factors.append("(%d*x + %d*y - %d*z + %d)" % (a, b, c, d))
    return "*".join(factors) + ".\n"


def decimal_planes(count):
    """Planes with one-decimal coefficients of both signs, 0.1 to 1.9 in
    magnitude: no multiple of a power of two, so the product stays off the
    exact merging path. The first n factors are the same for every count."""
    rng = random.Random(11)
    factors = []
    for _ in range(count):
        parts = []
        for variable in ("*x", "*y", "*z", ""):
            value = rng.randint(1, 19) * rng.choice((-1, 1))
            text = "%d.%d%s" % (abs(value) // 10, abs(value) % 10, variable)
            if parts:
                parts.append(("- " if value < 0 else "+ ") + text)
            else:
                parts.append(("-" if value < 0 else "") + text)
        factors.append("(" + " ".join(parts) + ")")
    return "*".join(factors) + ".\n"


def main():
    os.makedirs(HERE, exist_ok=True)
    write("constant", "1.\n")
    write("sphere", "x^2 + y^2 + z^2 - 1.\n")
    write("torus", "(x^2 + y^2 + z^2 + 0.5^2 - 0.2^2)^2 - 4*0.5^2*(x^2 + y^2).\n")
    write("power_of_sum_34", "(x + y + z + 1)^34.\n")
    write("square_to_the_17th", "((x + y + z + 1)^2)^17.\n")
    write("product_of_10_planes", planes(10))
    write("product_of_20_planes", planes(20))
    write("power_32767", "(x + 1)^32767.\n")
    for n in (10, 12, 14):
        write("product_of_%d_decimal_planes" % n, decimal_planes(n))
    # Short inputs of high order, written as a user might mistype them.
    write("sum_of_squares_to_the_400th", "(x^2+y^2+z^2-1)^400.\n")
    write("power_200_cubed", "(y+1)^200^3.\n")
    write("power_of_sum_2000", "(x+y+z+1)^2000.\n")
    write("power_4342", "(x+1+1)^4342.\n")
    write("random_sum_200k", random_sum(random.Random(200000), 200000, 6))
    write("sum_1m", "x + y + z + 1 + " * 249999 + "x + y + z + 1.\n")
    # A million monomials with coefficients: ten tokens a summand, the most
    # that polyprim-check's notes hold per byte of input.
    write("random_sum_1m", random_sum(random.Random(1000000), 1000000, 6))


if __name__ == "__main__":
    main()
