#!/usr/bin/env python3
"""Exact expectations for the decimal tables in commission_test.cpp.

Run it and paste its output into the test; the test never runs it. Rates are exact fractions, so each
comparison is decided without rounding; an unset rate (None) counts as zero.
"""
from fractions import Fraction

ONE = Fraction(1)


def dec(text):
    return Fraction(0) if text is None else Fraction(text)


def rates_code(rate, max_rate, max_change):
    """The staking code of the first failed check of the rates, 0 when all pass."""
    rate, max_rate, max_change = dec(rate), dec(max_rate), dec(max_change)
    if max_rate < 0:
        return 9
    if max_rate > ONE:
        return 10
    if rate < 0:
        return 9
    if rate > max_rate:
        return 11
    if max_change < 0:
        return 13
    if max_change > max_rate:
        return 14
    return 0


def new_rate_code(rate, max_rate, max_change, new_rate):
    """The code of a change of rate made a day or more after the last one."""
    rate, max_rate, max_change, new_rate = dec(rate), dec(max_rate), dec(max_change), dec(new_rate)
    if new_rate < 0:
        return 9
    if new_rate > max_rate:
        return 11
    if new_rate - rate > max_change:
        return 15
    return 0


E = "0.000000000000000001"  # one unit of the eighteenth place

RATES = [
    ("0", "0", "0"),
    ("0.10", "0.20", "0.01"),
    ("0.20", "0.20", "0.20"),
    ("1", "1", "1"),
    ("0", "1.000000000000000001", "0"),
    ("0.5", "-0.1", "0"),
    ("-" + E, "0.2", "0.01"),
    ("0.21", "0.20", "0.01"),
    ("0.200000000000000001", "0.2", "0"),
    ("0.1", "0.2", "-" + E),
    ("0.10", "0.20", "0.21"),
    ("0.1", "0.2", "0.200000000000000001"),
    ("0.333333333333333333", "0.333333333333333334", "0.333333333333333334"),
    (None, "0.2", "0.01"),
    ("0.1", None, None),
    ("0.1", "0.2", None),
    (None, None, "0.01"),
]

NEW_RATES = [
    ("0.10", "0.20", "0.01", "0.05"),
    ("0.10", "0.20", "0.01", "0.11"),
    ("0.10", "0.20", "0.01", "0.110000000000000001"),
    ("0.10", "0.20", "0.01", "0.09"),
    ("0.10", "0.20", "0.01", "0"),
    ("0.10", "0.20", "0.01", "-" + E),
    ("0.10", "0.20", "0.20", "0.200000000000000001"),
    ("0.10", "0.20", "0.20", "0.20"),
    ("0.19", "0.20", "0.01", "0.20"),
    (None, "0.20", "0.01", "0.01"),
    (None, "0.20", "0.01", "0.010000000000000001"),
    ("0.123456789012345678", "1", "0.000000000000000002", "0.12345678901234568"),
]


def show(v):
    return "nullptr" if v is None else f'"{v}"'


def main():
    print("// rate, max rate, max change rate, staking code (0: passes)")
    for row in RATES:
        print("    {" + ", ".join(show(v) for v in row) + f", {rates_code(*row)}}},")
    print("// rate, max rate, max change rate, new rate, staking code (0: passes)")
    for row in NEW_RATES:
        print("    {" + ", ".join(show(v) for v in row) + f", {new_rate_code(*row)}}},")


if __name__ == "__main__":
    main()
