#!/usr/bin/python3
# Exact weighted mean of the data of FvDesign.MeansSerialAgainstThreads:
# x_i = ((37 i) mod 101)/8 - 3, weights 1 + (i mod 5), i = 1..20000.
from fractions import Fraction
N = 20000
num = Fraction(0)
den = 0
for i in range(1, N + 1):
    x = Fraction((i * 37) % 101, 8) - 3
    w = 1 + i % 5
    num += w * x
    den += w
print(den, repr(float(num / den)))
