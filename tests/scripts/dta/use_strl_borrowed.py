# Writes, byte by byte, release-117 and release-118 dataset files whose strL
# cells of variable b share the values owned by variable a (the way other
# programs write a value met before): b1.dta and b2.dta.
#   id  a (strL)  b (strL)
#   1   "one"     shares a[1]
#   2   "two"     shares a[2]
#   3   ""        shares a[1]
#   4   "four"    owns "own4"
import struct


def field(text, width):
    return text.encode().ljust(width, b"\0")


def dta(release):
    big = release >= 118
    namew, fmtw, lblw = (129, 57, 321) if big else (33, 49, 81)
    rows = [(1, (2, 1), (2, 1)), (2, (2, 2), (2, 2)), (3, (0, 0), (2, 1)), (4, (2, 4), (3, 4))]
    owned = {(2, 1): b"one", (2, 2): b"two", (2, 4): b"four", (3, 4): b"own4"}

    def key(v, o):
        if release == 117:
            return struct.pack("<II", v, o)
        return struct.pack("<H", v) + struct.pack("<Q", o)[:6]

    out = bytearray()
    tags = {}

    def put(tag, body=b""):
        tags[tag] = len(out)
        out.extend(tag + body)

    put(b"<korva_dta>")
    out.extend(b"<header><release>%d</release><byteorder>LSF</byteorder>" % release)
    out.extend(b"<K>" + struct.pack("<H", 3) + b"</K>")
    out.extend(b"<N>" + (struct.pack("<Q", len(rows)) if big else struct.pack("<I", len(rows))) + b"</N>")
    out.extend(b"<label>" + (b"\0\0" if big else b"\0") + b"</label>")
    out.extend(b"<timestamp>\0</timestamp></header>")
    map_at = len(out) + 5
    put(b"<map>", b"\0" * 112 + b"</map>")
    put(b"<variable_types>", struct.pack("<3H", 65529, 32768, 32768) + b"</variable_types>")
    put(b"<varnames>", b"".join(field(n, namew) for n in ("id", "a", "b")) + b"</varnames>")
    put(b"<sortlist>", b"\0" * 8 + b"</sortlist>")
    put(b"<formats>", b"".join(field(f, fmtw) for f in ("%8.0g", "%9s", "%9s")) + b"</formats>")
    put(b"<value_label_names>", b"\0" * (3 * namew) + b"</value_label_names>")
    put(b"<variable_labels>", b"\0" * (3 * lblw) + b"</variable_labels>")
    put(b"<characteristics>", b"</characteristics>")
    put(b"<data>", b"".join(struct.pack("<h", i) + key(*ka) + key(*kb) for i, ka, kb in rows) + b"</data>")
    gso = bytearray()
    for (v, o), text in sorted(owned.items(), key=lambda kv: (kv[0][1], kv[0][0])):
        oo = struct.pack("<Q", o) if big else struct.pack("<I", o)
        gso += b"GSO" + struct.pack("<I", v) + oo + bytes([130]) + struct.pack("<I", len(text) + 1) + text + b"\0"
    put(b"<strls>", bytes(gso) + b"</strls>")
    put(b"<value_labels>", b"</value_labels>")
    put(b"</korva_dta>")
    order = [b"<korva_dta>", b"<map>", b"<variable_types>", b"<varnames>", b"<sortlist>", b"<formats>",
             b"<value_label_names>", b"<variable_labels>", b"<characteristics>", b"<data>", b"<strls>",
             b"<value_labels>", b"</korva_dta>"]
    struct.pack_into("<14Q", out, map_at, *([tags[t] for t in order] + [len(out)]))
    return bytes(out)


open("b1.dta", "wb").write(dta(117))
open("b2.dta", "wb").write(dta(118))
