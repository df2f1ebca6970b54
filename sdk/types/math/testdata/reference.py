#!/usr/bin/env python3
"""Exact reference values for the arithmetic tables in int_test.cpp and dec_test.cpp.

Run it and paste its output into the tests; the tests never run it. Fractions give the exact results,
which are then rounded once: half to even (Python's round on a Fraction), toward zero, or toward
positive infinity.
"""
import math
import random
from fractions import Fraction

ONE = 10**18
INT_MAX = 2**256 - 1
DEC_MAX = 2**256 * ONE - 1

rng = random.Random(20240607)


def int_fits(v):
    return abs(v) <= INT_MAX


def dec_fits(v):
    return abs(v) <= DEC_MAX


def trunc_div(n, d):
    q = abs(n) // abs(d)
    return q if (n >= 0) == (d > 0) else -q


def show(v, fits):
    return f'"{v}"' if fits(v) else "kOverflow"


def rand_int(bits):
    v = rng.getrandbits(bits)
    return -v if rng.random() < 0.5 else v


def int_rows():
    pairs = [
        (INT_MAX, 0), (INT_MAX, 1), (INT_MAX, -1), (-INT_MAX, -1), (-INT_MAX, 1),
        (2**128, 2**128), (2**128, 2**128 - 1), (-(2**128), 2**128 - 1), (-7, 2), (7, -2), (-7, -2),
        (0, 5), (10**19, 10**19 - 1), (2**255, 2), (2**255, -2),
    ]
    for _ in range(12):
        pairs.append((rand_int(rng.randint(1, 256)), rand_int(rng.randint(1, 200))))
    print("// a, b, a+b, a-b, a*b, a/b (truncated)")
    for a, b in pairs:
        quo = show(trunc_div(a, b), int_fits) if b != 0 else "kDivZero"
        print(f'    {{"{a}", "{b}", {show(a + b, int_fits)}, {show(a - b, int_fits)}, '
              f'{show(a * b, int_fits)}, {quo}}},')


def rounded(frac, mode):
    if mode == "even":
        return round(frac)
    if mode == "trunc":
        return math.trunc(frac)
    return math.ceil(frac)


def dec_rows():
    pairs = [
        (1, ONE // 2), (3, ONE // 2), (5, ONE // 2), (-1, ONE // 2), (-3, ONE // 2),
        (1, 2 * ONE), (3, 2 * ONE), (-1, 2 * ONE), (-3, 2 * ONE),
        (1, 2 * ONE - 1), (-1, 2 * ONE - 1), (3, 2 * ONE - 1),
        (ONE, 3 * ONE), (-ONE, 3 * ONE), (2 * ONE, 3 * ONE), (-2 * ONE, 3 * ONE), (ONE, -3 * ONE),
        (ONE, 7 * ONE), (15 * ONE // 10, 25 * ONE // 10), (25, 10**17), (35, 10**17), (-25, 10**17),
        (DEC_MAX, ONE), (DEC_MAX, -ONE), (DEC_MAX, 2 * ONE), (DEC_MAX, ONE // 2), (1, 1), (0, ONE),
    ]
    for _ in range(16):
        a = rand_int(rng.randint(1, 200))
        b = rand_int(rng.randint(1, 120)) or 1
        pairs.append((a, b))
    print("// a, b, Mul, MulTruncate, Quo, QuoTruncate, QuoRoundUp (scaled integers)")
    for a, b in pairs:
        product = Fraction(a * b, ONE)
        quotient = Fraction(a * ONE, b)
        cells = [show(rounded(product, "even"), dec_fits), show(rounded(product, "trunc"), dec_fits),
                 show(rounded(quotient, "even"), dec_fits), show(rounded(quotient, "trunc"), dec_fits),
                 show(rounded(quotient, "up"), dec_fits)]
        print(f'    {{"{a}", "{b}", {", ".join(cells)}}},')


if __name__ == "__main__":
    int_rows()
    print()
    dec_rows()
