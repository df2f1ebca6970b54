#!/usr/bin/env python3
"""Decodes sign bytes of the textual mode with cbor2 (Debian's python3-cbor2), an independent decoder.

Run by hand; screen_test.cpp keeps the hexadecimal it was given and what it decoded, so the tests need no
Python. cbor2's canonical re-encoding must also give the same bytes: every key here is one byte long, where
its length-first order agrees with the byte-wise order of the writer.
"""
import sys

import cbor2

for hex_text in sys.argv[1:]:
    data = bytes.fromhex(hex_text)
    decoded = cbor2.loads(data)
    assert cbor2.dumps(decoded, canonical=True) == data, hex_text
    print(repr(decoded))
