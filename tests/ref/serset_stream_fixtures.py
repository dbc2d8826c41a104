#!/usr/bin/env python3
"""Writes the serset streams that tests/scripts/serset/serset_stream.do
reads: one serset of a float y and a str3 s over four observations, in
the byte layouts of versions 1, 2 and 3, either byte order, and streams
that must be refused. Written independently of the reader from the
documented layout: signature, version, order, K, N, type codes, names,
formats, minimums, maximums, records."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep_bytes  # noqa: E402

OUT = os.path.join(HERE, "..", "scripts", "serset")

MISS_FLOAT = struct.unpack("<f", struct.pack("<I", 0x7F000000))[0]
MISS_DOUBLE = struct.unpack("<d", struct.pack("<Q", 0x7FE0000000000000))[0]
Y = [1.5, -2.0, None, 4e10]
S = [b"ab", b"c", b"xyz", b""]


def field(text, width):
    b = text.encode()
    return b + b"\0" * (width - len(b))


def stream(version=3, big=False, K=2, N=4, names=("y", "s"), name_w=None, fmt_w=None, nul=True):
    e = ">" if big else "<"
    name_w = name_w or (150 if version == 3 else 54)
    fmt_w = fmt_w or {3: 57, 2: 49, 1: 12}[version]
    out = b""
    if version >= 2:
        out += b"sersetreadwrite\0" + bytes([version])
    out += bytes([1 if big else 2]) + struct.pack(e + "ii", K, N)
    out += bytes([254, 3])
    for n in names:
        out += field(n, name_w) if nul else n.encode() * name_w
    out += field("%9.0g", fmt_w) + field("%3s", fmt_w)
    out += struct.pack(e + "dd", -2.0, MISS_DOUBLE) + struct.pack(e + "dd", 4e10, MISS_DOUBLE)
    for y, s in zip(Y, S):
        out += struct.pack(e + "f", MISS_FLOAT if y is None else y) + s + b"\0" * (3 - len(s))
    return out


def main():
    files = {
        "serset_stream.be": stream(big=True),
        "serset_stream.v2": stream(version=2),
        "serset_stream.v1": stream(version=1),
        "serset_stream.v4": b"sersetreadwrite\0" + bytes([4]) + stream()[17:],
        "serset_stream.v0": b"sersetreadwrite\0" + bytes([0]) + stream()[17:],
        "serset_stream.cut": stream()[:-5],
        "serset_stream.bigk": stream()[:18] + struct.pack("<ii", 101, 4) + stream()[26:],
        "serset_stream.negn": stream()[:18] + struct.pack("<ii", 2, -1) + stream()[26:],
        "serset_stream.hugen": stream()[:18] + struct.pack("<ii", 2, 2147483621) + stream()[26:],
        "serset_stream.nonul": stream(nul=False, names=("y", "s")),
    }
    # The version-3 little-endian stream is 502 bytes, as the writer's.
    assert len(stream()) == 502
    fail = 0
    for name, data in files.items():
        fail |= keep_bytes(os.path.join(OUT, name), data, "the documented layout")
    return fail


if __name__ == "__main__":
    sys.exit(main())
