#!/usr/bin/env python3
"""Reference values of the IBM floating-point conversions of transport files.

An encoder of its own, from the definition of the format alone: a value is
(-1)^sign * F / 2^56 * 16^(E - 64) with a 7-bit exponent E and a 56-bit
fraction F whose first hexadecimal digit is not zero. It works on exact
rationals (fractions.Fraction), so it shares nothing with the bit
manipulations of the C code.

Writes tests/unit/data/xpt_ibm_ref.txt with
  E <double as 16 hex digits> <IBM bytes as 16 hex digits>   10,000 doubles
  D <IBM bytes> <double>   IBM numbers with full 56-bit fractions, decoded by
                           truncation to 53 significant bits
Run by hand; the unit test reads the file. With --check the kept file is
compared with what the encoder gives and left as it is.
"""
import os
import random
import struct
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from _keep import keep  # noqa: E402


def encode(x):
    if x == 0:
        return bytes(8)
    sign = 0x80 if x < 0 else 0
    v = Fraction(abs(x))
    e = 0
    while v >= 1:
        v /= 16
        e += 1
    while v < Fraction(1, 16):
        v *= 16
        e -= 1
    f = v * (1 << 56)
    assert f.denominator == 1, x   # 53 bits always fit the 56-bit fraction
    return bytes([sign | (e + 64)]) + int(f).to_bytes(7, 'big')


def decode(b):
    sign = -1 if b[0] & 0x80 else 1
    e = (b[0] & 0x7F) - 64
    f = int.from_bytes(b[1:], 'big')
    v = Fraction(f, 1 << 56) * Fraction(16) ** e
    # Truncate to 53 significant bits.
    shift = 0
    while Fraction(1 << 52) > v * Fraction(2) ** shift:
        shift += 1
    while v * Fraction(2) ** shift >= Fraction(1 << 53):
        shift -= 1
    m = int(v * Fraction(2) ** shift)
    return sign * float(Fraction(m) / Fraction(2) ** shift)


def hexd(x):
    return struct.pack('>d', x).hex()


def main():
    rng = random.Random(20240611)
    values = [1.0, -1.0, 0.1, -0.1, 0.5, 1e-70, 1e74, -3.0e70, 2.0 ** -260, 2.0 ** 248 * 1.5, 123456789.125]
    while len(values) < 10000:
        k = rng.random()
        if k < 0.5:
            x = rng.uniform(-1e6, 1e6)
        elif k < 0.8:
            x = rng.choice([-1, 1]) * rng.random() * 2.0 ** rng.randint(-255, 245)
        else:
            x = float(rng.randint(-2 ** 53, 2 ** 53))
        if x != 0:
            values.append(x)
    out = os.path.join(os.path.dirname(__file__), '..', 'unit', 'data', 'xpt_ibm_ref.txt')
    lines = ['E %s %s\n' % (hexd(x), encode(x).hex()) for x in values]
    for _ in range(300):
        e = rng.randint(-60, 60) + 64
        frac = rng.randint(1 << 52, (1 << 56) - 1)
        b = bytes([rng.choice([0, 0x80]) | e]) + frac.to_bytes(7, 'big')
        lines.append('D %s %s\n' % (b.hex(), hexd(decode(b))))
    return keep(out, ''.join(lines), 'the rational encoder')

if __name__ == '__main__':
    sys.exit(main())
