#!/usr/bin/python3
"""Reference values of Kavu's hash1() and _fft()/_invfft() for
tests/unit/kavu/kbi_io_test.cpp. The hash is an independent one-at-a-time
implementation over the bytes Python's struct module gives; the transforms
are numpy.fft's (the positive exponent of _fft() is ifft times n, the
negative exponent of _invfft() divided by n is fft divided by n).

    kavu_io_ref.py            rewrite the kept values
    kavu_io_ref.py --check    exit 1 when the kept values differ
"""
import math
import os
import struct
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "kavu", "builtins", "io", "kbi_io_ref.inc")
M = 0xFFFFFFFF


def oaat(data):
    h = 0
    for b in data:
        h = (h + b) & M
        h = (h + (h << 10)) & M
        h ^= h >> 6
    h = (h + (h << 3)) & M
    h ^= h >> 11
    h = (h + (h << 15)) & M
    return h


def result(h, n=None):
    if n is None:
        return h + 1
    if h == M:
        return n
    return math.floor((n / 4294967295.0) * h) + 1


def reals(xs, reverse=False):
    out = b""
    for x in xs:
        b = struct.pack("<d", x)
        out += b[::-1] if reverse else b
    return out


def generate():
    hashes = [
        ("1", None, None, result(oaat(reals([1.0])))),
        ("1, ., 1", None, None, result(oaat(reals([1.0], True)))),
        ("1, ., 2", None, None, result(oaat(reals([1.0])))),
        ('"abc", 10', None, None, result(oaat(b"abc"), 10)),
        ('"abc"', None, None, result(oaat(b"abc"))),
        ('("ab", "", "c")', None, None, result(oaat(b"abc"))),
        ("(1, 2 \\ 3, 4)", None, None, result(oaat(reals([1, 2, 3, 4])))),
        ("(1, 2 \\ 3, 4), 1000", None, None, result(oaat(reals([1, 2, 3, 4])), 1000)),
        ("(1 + 2i, 3 - 4i)", None, None, result(oaat(reals([1, 2, 3, -4])))),
        ("(1 + 2i, 3 - 4i), ., 1", None, None, result(oaat(reals([1, 2, 3, -4], True)))),
        ("-0.5, 2147483647", None, None, result(oaat(reals([-0.5])), 2147483647)),
    ]
    lines = ["// Written by tests/ref/kavu_io_ref.py; do not edit.",
             "struct io_hash_case { const char *args; double expected; };",
             "static const io_hash_case io_hash_cases[] = {"]
    for args, _, _, r in hashes:
        lines.append('    {"%s", %d.0},' % (args.replace("\\", "\\\\").replace('"', '\\"'), r))
    lines.append("};")
    n = 1024
    j = np.arange(n)
    x = np.sin(0.37 * j) + 0.25 * np.cos(0.011 * j * j) + 1j * (np.cos(1.3 * j) - 0.1 * (j % 7))
    pos = np.fft.ifft(x) * n
    neg = np.fft.fft(x) / n
    lines.append("static const int io_fft_n = %d;" % n)
    for name, v in (("io_fft_in", x), ("io_fft_pos", pos), ("io_fft_neg", neg)):
        lines.append("static const double %s[] = {" % name)
        for k in range(n):
            lines.append("    %.17g, %.17g," % (v[k].real, v[k].imag))
        lines.append("};")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(keep(OUT, generate(), "the one-at-a-time hash and numpy.fft"))
