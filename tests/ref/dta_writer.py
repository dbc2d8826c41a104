#!/usr/bin/env python3
"""An independent writer of tagged dataset files (releases 117 to 119), for
test fixtures the kernel's own writer cannot make: files in the most
significant byte first order, strL values that several cells share, and
files cut short. Written from the file layout alone; it shares no code with
the kernel.

    python3 tests/ref/dta_writer.py OUTDIR

writes the fixtures of tests/scripts/merge/merge_files.files into OUTDIR.
"""
import os
import struct
import sys

TYPES = {"double": 65526, "float": 65527, "long": 65528, "int": 65529, "byte": 65530, "strL": 32768}
MISSING = {"double": struct.pack("<d", 2.0 ** 1023), "long": struct.pack("<i", 2147483621),
           "int": struct.pack("<h", 32741), "byte": struct.pack("<b", 101)}


def type_code(t):
    if t.startswith("str") and t != "strL":
        return int(t[3:])
    return TYPES[t]


def width(t):
    return {"double": 8, "float": 4, "long": 4, "int": 2, "byte": 1, "strL": 8}.get(t) or int(t[3:])


class Writer:
    """One dataset: variables (name, type, format, label), observations as
    lists of values; strL cells hold ("own", text) or ("ref", v, o) or None."""

    def __init__(self, release=118, msf=False):
        self.release = release
        self.e = ">" if msf else "<"
        self.order = b"MSF" if msf else b"LSF"
        self.vars = []
        self.rows = []
        self.sort = []
        self.chars = []
        self.vlabs = []
        self.label = b""

    def var(self, name, t, fmt="%9.0g", label="", vlab=""):
        self.vars.append((name, t, fmt, label, vlab))

    def num(self, fmt, x):
        return struct.pack(self.e + fmt, x)

    def field(self, text, w):
        b = text.encode()
        return b + b"\0" * (w - len(b))

    def cell(self, t, x, j, i):
        if t == "strL":
            if x is None:
                v, o = 0, 0
            elif x[0] == "own":
                v, o = j, i
            else:
                v, o = x[1], x[2]
            return self.key(v, o)
        if t.startswith("str"):
            return self.field(x, width(t))[: width(t)]
        if x is None:
            m = MISSING[t]
            return m if self.e == "<" else m[::-1]
        return self.num({"double": "d", "float": "f", "long": "i", "int": "h", "byte": "b"}[t], x)

    def key(self, v, o):
        if self.release == 117:
            return self.num("i", v) + self.num("i", o)
        if self.release == 118:
            vb, ob = v.to_bytes(2, "little"), o.to_bytes(6, "little")
        else:
            vb, ob = v.to_bytes(3, "little"), o.to_bytes(5, "little")
        if self.e == ">":
            vb, ob = vb[::-1], ob[::-1]
        return vb + ob

    def build(self):
        r = self.release
        K, N = len(self.vars), len(self.rows)
        nw = 129 if r >= 118 else 33
        out = bytearray()
        pos = {}

        def tag(name, t):
            pos[name] = len(out)
            out.extend(t)

        tag(0, b"<korva_dta>")
        out.extend(b"<header><release>%d</release><byteorder>" % r + self.order + b"</byteorder>")
        out.extend(b"<K>" + (self.num("i", K) if r == 119 else self.num("h", K)) + b"</K>")
        out.extend(b"<N>" + (self.num("Q", N) if r >= 118 else self.num("i", N)) + b"</N>")
        out.extend(b"<label>" + (self.num("H", len(self.label)) if r >= 118 else self.num("B", len(self.label))) +
                   self.label + b"</label>")
        stamp = b" 1 Jan 2020 00:00"
        out.extend(b"<timestamp>" + bytes([len(stamp)]) + stamp + b"</timestamp></header>")
        tag(1, b"<map>")
        map_at = len(out)
        out.extend(b"\0" * 112)
        out.extend(b"</map>")
        tag(2, b"<variable_types>")
        for v in self.vars:
            out.extend(self.num("H", type_code(v[1])))
        out.extend(b"</variable_types>")
        tag(3, b"<varnames>")
        for v in self.vars:
            out.extend(self.field(v[0], nw))
        out.extend(b"</varnames>")
        tag(4, b"<sortlist>")
        entries = list(self.sort) + [0] * (K + 1 - len(self.sort))
        for s in entries:
            out.extend(self.num("I" if r == 119 else "H", s))
        out.extend(b"</sortlist>")
        tag(5, b"<formats>")
        for v in self.vars:
            out.extend(self.field(v[2], 57 if r >= 118 else 49))
        out.extend(b"</formats>")
        tag(6, b"<value_label_names>")
        for v in self.vars:
            out.extend(self.field(v[4], nw))
        out.extend(b"</value_label_names>")
        tag(7, b"<variable_labels>")
        for v in self.vars:
            out.extend(self.field(v[3], 321 if r >= 118 else 81))
        out.extend(b"</variable_labels>")
        tag(8, b"<characteristics>")
        for owner, name, text in self.chars:
            body = self.field(owner, nw) + self.field(name, nw) + text.encode() + b"\0"
            out.extend(b"<ch>" + self.num("I", len(body)) + body + b"</ch>")
        out.extend(b"</characteristics>")
        tag(9, b"<data>")
        for i, row in enumerate(self.rows, 1):
            for j, (v, x) in enumerate(zip(self.vars, row), 1):
                out.extend(self.cell(v[1], x, j, i))
        out.extend(b"</data>")
        tag(10, b"<strls>")
        for i, row in enumerate(self.rows, 1):
            for j, (v, x) in enumerate(zip(self.vars, row), 1):
                if v[1] == "strL" and x is not None and x[0] == "own":
                    data = x[1].encode() + b"\0"
                    o = self.num("Q", i) if r >= 118 else self.num("I", i)
                    out.extend(b"GSO" + self.num("I", j) + o + bytes([130]) + self.num("I", len(data)) + data)
        out.extend(b"</strls>")
        tag(11, b"<value_labels>")
        for name, pairs in self.vlabs:
            txt = b""
            offs = []
            for _, t in pairs:
                offs.append(len(txt))
                txt += t.encode() + b"\0"
            table = self.num("i", len(pairs)) + self.num("i", len(txt))
            table += b"".join(self.num("i", o) for o in offs)
            table += b"".join(self.num("i", v) for v, _ in pairs) + txt
            out.extend(b"<lbl>" + self.num("I", len(table)) + self.field(name, 132 if r >= 118 else 36) + table +
                       b"</lbl>")
        out.extend(b"</value_labels>")
        tag(12, b"</korva_dta>")
        pos[13] = len(out)
        out[map_at:map_at + 112] = b"".join(self.num("Q", pos[k]) for k in range(14))
        return bytes(out)


def using_data(msf):
    """The using data of the byte-order tests: keys sorted, several types,
    missing values, a value label and shared strL values."""
    w = Writer(118, msf)
    w.var("id", "long", "%12.0g")
    w.var("d", "double", "%10.0g", "a double")
    w.var("i", "int", "%8.0g", vlab="yn")
    w.var("b", "byte", "%8.0g")
    w.var("s", "str4", "%9s")
    w.var("t", "strL", "%9s", "a strL")
    w.sort = [1]
    w.rows = [
        [1, 1.5, -300, 7, "ab", ("own", "first text")],
        [2, None, 1, None, "cdef", ("ref", 6, 1)],
        [3, -0.25, 0, -100, "", None],
        [4, 1e300, 32740, 100, "z", ("own", "x" * 40)],
    ]
    w.vlabs = [("yn", [(0, "no"), (1, "yes")])]
    w.chars = [("_dta", "origin", "independent writer"), ("d", "unit", "metres")]
    return w


def shared_data():
    """One strL value owned by obs 1 and shared by the cells of obs 2 and 3."""
    w = Writer(118)
    w.var("id", "long", "%12.0g")
    w.var("note", "strL", "%9s")
    w.sort = [1]
    w.rows = [[1, ("own", "shared value")], [2, ("ref", 2, 1)], [3, ("ref", 2, 1)], [4, ("own", "own value")]]
    return w


def cut_source():
    """The data of the cut file: no strL variable, so that reading the
    records is what fails."""
    w = Writer(118)
    w.var("id", "long", "%12.0g")
    w.var("d", "double", "%10.0g")
    w.var("s", "str4", "%9s")
    w.var("t", "str8", "%9s")
    w.sort = [1]
    w.rows = [[1, 1.5, "ab", "text one"], [2, 2.5, "cd", "text two"], [3, 3.5, "ef", "three"],
              [4, 4.5, "gh", "four"]]
    return w


def main():
    # --check compares the files with the fixtures kept beside the merge
    # test; otherwise they are written to the folder named (default ".").
    check = "--check" in sys.argv
    if check:
        out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "merge",
                           "merge_files.files")
    else:
        out = sys.argv[1] if len(sys.argv) > 1 else "."
        os.makedirs(out, exist_ok=True)
    cut = cut_source().build()
    shared = shared_data().build()
    at = shared.index(b"<N>") + 3
    files = {
        "u_lsf.dta": using_data(False).build(),
        "u_msf.dta": using_data(True).build(),
        "u_shared.dta": shared_data().build(),
        # Cut inside the data section: three of the four records of 24
        # bytes remain, and five bytes of the fourth.
        "u_cut.dta": cut[: cut.index(b"<data>") + len(b"<data>") + 3 * 24 + 5],
        # A header that claims 2^32 observations of a file holding four.
        "u_bign.dta": shared[:at] + struct.pack("<Q", 2 ** 32) + shared[at + 8:],
    }
    if check:
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        from _keep import keep_bytes

        return max(keep_bytes(os.path.join(out, name), data, "this writer") for name, data in files.items())
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
