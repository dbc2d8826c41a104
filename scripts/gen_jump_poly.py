#!/usr/bin/python3
"""Writes the two jump polynomials of the mt64s streams.

The characteristic polynomial phi of MT19937-64 (degree 19,937) is found by
Berlekamp-Massey from the lowest bit of 2 x 19,937 successive outputs; the
jump polynomials are g(x) = x^J mod phi(x) for J = 2^20 - 1 and 2^128 - 1,
made from x^(2^k) by k squarings and one division by x. Output:

  kernel/expr/rng/rng_jump_poly.cpp       the two g, as hexadecimal text
  tests/unit/expr/rng/mt64_charpoly.inc   phi, for the unit test that
                                            checks g against it

Run from the top of the tree with /usr/bin/python3; it takes about a minute.
"""
import os
import sys

NN, MM = 312, 156
MATRIX = 0xB5026F5AA96619E9
UPPER, LOWER = 0xFFFFFFFF80000000, 0x7FFFFFFF
MASK = (1 << 64) - 1
DEGREE = 19937


def mt64_outputs(seed, count):
    mt = [seed & MASK]
    for i in range(1, NN):
        mt.append((6364136223846793005 * (mt[-1] ^ (mt[-1] >> 62)) + i) & MASK)
    out = []
    index = NN
    while len(out) < count:
        if index >= NN:
            for i in range(NN):
                y = (mt[i] & UPPER) | (mt[(i + 1) % NN] & LOWER)
                mt[i] = mt[(i + MM) % NN] ^ (y >> 1) ^ (MATRIX if y & 1 else 0)
            index = 0
        x = mt[index]
        index += 1
        x ^= (x >> 29) & 0x5555555555555555
        x ^= (x << 17) & 0x71D67FFFEDA60000
        x ^= (x << 37) & 0xFFF7EEE000000000
        x ^= x >> 43
        out.append(x)
    return out


def berlekamp_massey(bits):
    """The connection polynomial C (bit i = c_i) and its length L."""
    c, b, length, m = 1, 1, 0, 1
    window = 0  # bit i = s_{n - i}
    for n, s in enumerate(bits):
        window = (window << 1) | s
        d = (c & window).bit_count() & 1
        if d == 0:
            m += 1
        elif 2 * length <= n:
            t = c
            c ^= b << m
            length, b, m = n + 1 - length, t, 1
        else:
            c ^= b << m
            m += 1
    return c, length


def reverse_bits(value, width):
    return int(format(value, "0%db" % width)[::-1], 2)


def square_mod(p, phi):
    s = bin(p)[2:]
    q = int("0".join(s), 2)  # carry-less square: bit i moves to bit 2i
    for i in range(q.bit_length() - 1, DEGREE - 1, -1):
        if (q >> i) & 1:
            q ^= phi << (i - DEGREE)
    return q


def jump_poly(log2_jump, phi):
    """x^(2^k - 1) mod phi."""
    p = 2  # x
    for _ in range(log2_jump):
        p = square_mod(p, phi)
    # Divide by x: phi has constant term 1, so x * g = p or p + phi.
    if p & 1:
        p ^= phi
    return p >> 1


def hex_lines(value, digits, indent):
    text = format(value, "0%dx" % digits)
    return "\n".join(indent + '"' + text[i:i + 96] + '"' for i in range(0, len(text), 96))


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    outputs = mt64_outputs(123456789, 2 * DEGREE + 64)
    connection, length = berlekamp_massey([x & 1 for x in outputs])
    if length != DEGREE:
        sys.exit("linear complexity %d, expected %d" % (length, DEGREE))
    phi = reverse_bits(connection, DEGREE + 1)
    if not (phi & 1) or phi.bit_length() != DEGREE + 1:
        sys.exit("unexpected characteristic polynomial")
    g20 = jump_poly(20, phi)
    g128 = jump_poly(128, phi)
    digits = (DEGREE + 3) // 4  # 4,985 hex digits hold 19,937 coefficients
    with open(os.path.join(top, "kernel/expr/rng/rng_jump_poly.cpp"), "w") as f:
        f.write("// The jump polynomials of the mt64s streams: x^(2^20 - 1) and x^(2^128 - 1)\n"
                "// modulo the characteristic polynomial of MT19937-64, as hexadecimal text\n"
                "// (most significant digit first; bit i of the number is the coefficient of\n"
                "// x^i). Written by scripts/gen_jump_poly.py; do not edit.\n"
                '#include "kernel/expr/rng/rng_jump.h"\n\n')
        f.write("const char JUMP_POLY_HEX_20[] =\n%s;\n\n" % hex_lines(g20, digits, "    "))
        f.write("const char JUMP_POLY_HEX_128[] =\n%s;\n" % hex_lines(g128, digits, "    "))
    with open(os.path.join(top, "tests/unit/expr/rng/mt64_charpoly.inc"), "w") as f:
        f.write("// The characteristic polynomial of MT19937-64 (degree 19,937) as hexadecimal\n"
                "// text, most significant digit first. Written by scripts/gen_jump_poly.py.\n")
        f.write("%s\n" % hex_lines(phi, (DEGREE + 4) // 4, ""))
    print("highest terms: g20 x^%d, g128 x^%d" % (g20.bit_length() - 1, g128.bit_length() - 1))


if __name__ == "__main__":
    main()
