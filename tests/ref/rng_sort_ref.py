#!/usr/bin/python3
"""Reference draws of the sort generator for tests/scripts/rng/sort_draws.do:
after `set sortseed 0`, the 32-bit multiplicative path x <- 68969 x mod 2^31
scaled by 2^31 - 2 (__sys_rndobs with bounds that fit 31 bits), and the
64-bit KISS path (multiply-with-carry base 2^58 + 1, xorshift 13/17/43,
congruential 6906969069 z + 1234567, a draw shifted to the bit length of
the span and rejected above it) for __sys_kiss64 and for __sys_rndobs with
a bound past 2^31 - 2, each written out from the generators' definitions.

    rng_sort_ref.py            rewrite the kept values
    rng_sort_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep, vec  # noqa: E402

OUT = os.path.join(HERE, "..", "scripts", "rng", "sort_draws.inc")
M = (1 << 64) - 1


class Sort32:
    def __init__(self):
        self.x = 1001

    def draw(self, lo, hi):
        self.x = self.x * 68969 % 2 ** 31
        return lo + int(self.x / 2147483646.0 * (hi - lo) + 0.5)


class Kiss64:
    def __init__(self):
        self.x, self.c = 1234567890987654321, 123456123456123456
        self.y, self.z = 362436362436362436, 1066149217761810

    def draw(self, lo, hi):
        span = hi - lo
        if span == 0:
            return hi
        shift = 64 - (span + 1).bit_length()
        while True:
            t = ((self.x << 58) + self.c) & M
            self.c = (self.x >> 6) + (1 if (self.x + t) & M < t else 0)
            self.x = (self.x + t) & M
            self.y ^= (self.y << 13) & M
            self.y ^= self.y >> 17
            self.y ^= (self.y << 43) & M
            self.z = (6906969069 * self.z + 1234567) & M
            v = ((self.x + self.y + self.z) & M) >> shift
            if v <= span:
                return lo + v


def main():
    s32, k64 = Sort32(), Kiss64()
    draws = [s32.draw(1, 101) for _ in range(5)]
    draws += [k64.draw(0, 2 ** 40 - 1), k64.draw(0, 2 ** 40 - 1), k64.draw(1, 2147483647),
              k64.draw(3, 7), k64.draw(5, 5), k64.draw(0, 2 ** 40 - 1)]
    draws += [s32.draw(1, 10)]
    sys.exit(keep(OUT, vec("W", draws), "the generators' definitions"))


if __name__ == "__main__":
    main()
