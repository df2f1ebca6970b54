#!/usr/bin/env python3
# Writes round125.txt: decimal fractions and their value rounded to a 125-bit binary significand, to
# nearest with ties to even, computed exactly with Python's fractions. Each line holds the decimal
# text, the significand m in hexadecimal (2^124 <= m < 2^125), the exponent e (value = m * 2^e) and the
# rounded value written out as an exact decimal. Run once; the output is committed.
import random
from fractions import Fraction

PREC = 125


def round_to_prec(x):
    k = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** k > x:
        k -= 1
    elif Fraction(2) ** (k + 1) <= x:
        k += 1
    e = k - (PREC - 1)
    m = round(x / Fraction(2) ** e)  # round() on a Fraction breaks ties to even
    if m == 1 << PREC:
        m >>= 1
        e += 1
    return m, e


def exact_decimal(x):
    # x is dyadic, so its decimal expansion ends.
    whole, rest = divmod(x.numerator, x.denominator)
    digits = ""
    while rest:
        rest *= 10
        digit, rest = divmod(rest, x.denominator)
        digits += str(digit)
    return f"{whole}.{digits or '0'}"


def dyadic_text(m, e):
    return exact_decimal(Fraction(m) * Fraction(2) ** e)


rng = random.Random(125)
texts = ["0.1", "0.2", "0.3", "1.1", "10.5", "3.14159265358979323846264338327950288419716939937510",
         "0.000000000000000000000000000000000000000000001", "1.0", "1.", "123456789012345678901234567890123456789.5",
         "0.10000000000000000000000000000000000000001", "0.1000000000000000000000000000000000001"]
for _ in range(150):
    whole = str(rng.randrange(10 ** rng.randrange(0, 45)))
    fraction = "".join(rng.choice("0123456789") for _ in range(rng.randrange(1, 70)))
    texts.append(f"{whole}.{fraction}")
# Exact halves between two neighbours: 126 significant bits ending in 1 must round to the even one.
for _ in range(40):
    m = (1 << PREC) | (rng.getrandbits(PREC - 1) << 1) | 1
    e = -rng.randrange(126, 260)
    tie = dyadic_text(m, e)
    texts.append(tie)
    # Just above and just below the tie round away from it.
    texts.append(tie + "1")
    below = Fraction(m) * Fraction(2) ** e - Fraction(1, 10 ** (len(tie) + 3))
    scaled = below.numerator * 10 ** (len(tie) + 3) // below.denominator
    digits = str(scaled).rjust(len(tie) + 4, "0")
    texts.append(f"{int(digits[:-(len(tie) + 3)])}.{digits[-(len(tie) + 3):]}")

with open("round125.txt", "w") as out:
    for text in texts:
        x = Fraction(text if not text.endswith(".") else text + "0")
        m, e = round_to_prec(x)
        out.write(f"{text} {m:x} {e} {dyadic_text(m, e)}\n")
