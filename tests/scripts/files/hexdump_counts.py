# Makes the files of hexdump_counts.do and, independently of the program,
# what its analysis must find in each: the count of every byte value, the
# line ends, the line lengths (a line ends at a line feed, which it does not
# count, or at a carriage return not followed by a line feed, which it
# does), the number of lines and the file format. checks.do runs hexdump on
# each file, or on a range of it, and asserts every figure.
import random
import re

rng = random.Random(20270103)


def analysis(data):
    counts = [0] * 256
    for b in data:
        counts[b] += 1
    lengths = []
    end = 0
    for m in re.finditer(rb"[^\r\n]*(?:\r\n|\r|\n)", data):
        text = m.group(0)
        lengths.append(len(text) - 1 if text.endswith(b"\n") else len(text))
        end = m.end()
    if end < len(data):
        lengths.append(len(data) - end)
    pairs = data.count(b"\r\n")
    eol = len(data) > 0 and data[-1] in (10, 13)
    ctl = sum(counts[c] for c in range(1, 32) if c not in (9, 10, 13))
    ext_low = sum(counts[128:160]) + counts[255]
    letters_digits = sum(counts[65:91]) + sum(counts[97:123]) + sum(counts[48:58])
    binary = len(data) == 0 or any(
        counts[c] for c in list(range(0, 32)) + list(range(127, 160)) + [255] if c not in (9, 10, 12, 13))
    fmt = "BINARY" if binary else "EXTENDED ASCII" if sum(counts[160:255]) else "ASCII"
    r = {
        "Windows": pairs, "Mac": counts[13] - pairs, "Unix": counts[10] - pairs,
        "blank": counts[32], "tab": counts[9], "comma": counts[44],
        "uc": sum(counts[65:91]), "lc": sum(counts[97:123]), "digit": sum(counts[48:58]),
        "special": sum(counts[33:127]) - counts[44] - letters_digits,
        "extended": sum(counts[160:255]), "filesize": len(data),
        "ctl": counts[0] + ctl + counts[127] + ext_low,
        "lnum": len(lengths), "eoleof": 1 if eol else 0,
        "lmin": min(lengths) if lengths else None, "lmax": max(lengths) if lengths else None,
    }
    for i in range(5):
        r["l%d" % (i + 1)] = lengths[i] if i < len(lengths) else None
    for c in range(256):
        r["c%d" % c] = counts[c]
    return r, fmt


def text_like(n):
    pieces = [b"\r\n", b"\r", b"\n", b"\n\r", b"\r\r\n", b" ", b"\t", b",", b"\f"]
    out = bytearray()
    while len(out) < n:
        if rng.random() < 0.2:
            out += rng.choice(pieces)
        else:
            out += bytes(rng.choice(b"abcXYZ019!@#~") for _ in range(rng.randint(0, 9)))
    return bytes(out[:n])


files = [
    ("random.bin", bytes(rng.randrange(256) for _ in range(5000)), ""),
    ("text.txt", text_like(3000), ""),
    ("text.txt", None, "from(1000) to(2049)"),
    ("text.txt", None, "from(1025) to(1030)"),
    # A carriage return that closes one 1,024-byte block and its line feed
    # that opens the next.
    ("edge.txt", b"x" * 1023 + b"\r\n" + b"y" * 10 + b"\r", ""),
    ("crs.txt", b"\r\r\n\r\r", ""),
    ("latin.txt", bytes(rng.choice(list(range(32, 127)) + list(range(160, 255)) + [10]) for _ in range(800)), ""),
    ("ascii.txt", b"a,b\tc\fd\r\n" * 70, ""),
    ("one.txt", b"\n", ""),
    ("empty.txt", b"", ""),
]

made = {}
with open("checks.do", "w") as do:
    for name, data, opts in files:
        if data is not None:
            made[name] = data
            with open(name, "wb") as f:
                f.write(data)
        data = made[name]
        lo, hi = 0, len(data)
        m = re.match(r"from\((\d+)\) to\((\d+)\)", opts)
        if m:
            lo, hi = 16 * ((int(m.group(1)) - 1) // 16), int(m.group(2))
        r, fmt = analysis(data[lo:hi])
        do.write("quietly hexdump %s, results %s\n" % (name, opts))
        do.write('assert r(format) == "%s"\n' % fmt)
        for key, value in r.items():
            if value is None:
                do.write("assert missing(r(%s))\n" % key)
            else:
                do.write("assert r(%s) == %d\n" % (key, value))
        do.write('noisily display "%s %s: agreed"\n' % (name, opts))
