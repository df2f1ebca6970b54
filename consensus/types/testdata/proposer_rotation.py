#!/usr/bin/env python3
"""Integer model of proposer rotation, used once to produce the expected sequences in
validator_set_test.cpp (ProposerRotation). Keys are the test keys of validator_test_keys_test.h."""
import hashlib


def key(seed):
    b = bytearray([seed & 0xFF] * 32)
    b[0], b[1], b[2] = (seed >> 24) & 0xFF, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF
    return bytes(b)


def address(seed):
    return hashlib.sha256(key(seed)).digest()[:20]


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


class Val:
    def __init__(self, seed, power):
        self.seed, self.addr, self.power, self.prio = seed, address(seed), power, 0


def better(a, b):
    if a is None:
        return b
    if a.prio != b.prio:
        return a if a.prio > b.prio else b
    return a if a.addr < b.addr else b


def rescale(vals, window):
    diff = max(v.prio for v in vals) - min(v.prio for v in vals)
    if window > 0 and diff > window:
        ratio = (diff + window - 1) // window
        for v in vals:
            v.prio = trunc_div(v.prio, ratio)


def centre(vals):
    avg = sum(v.prio for v in vals) // len(vals)
    for v in vals:
        v.prio -= avg


def new_set(changes):
    vals = sorted((Val(s, p) for s, p in changes), key=lambda v: v.addr)
    total = sum(v.power for v in vals)
    for v in vals:
        v.prio = -(total + (total >> 3))
    rescale(vals, 2 * total)
    centre(vals)
    return sorted(vals, key=lambda v: (-v.power, v.addr))


def increment(vals, times):
    total = sum(v.power for v in vals)
    rescale(vals, 2 * total)
    centre(vals)
    chosen = None
    for _ in range(times):
        for v in vals:
            v.prio += v.power
        chosen = None
        for v in vals:
            chosen = better(chosen, v)
        chosen.prio -= total
    return chosen


for changes in ([(1, 3), (2, 2), (3, 1)], [(4, 1), (5, 1), (6, 1)], [(7, 10), (8, 1)]):
    vals = new_set(changes)
    proposers = [increment(vals, 1).seed for _ in range(2 * sum(p for _, p in changes))]
    print(changes, proposers, [v.prio for v in vals])
