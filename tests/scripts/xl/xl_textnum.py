"""Fixture and expected values for xl_textnum.do.

A column of texts read by the forced number reader with texts converted,
blanks at either end aside: decimal literals (exponent letter e, E, d or D),
Korva's hexadecimal form of a double (1.hhhhhhhhhhhhhX+eee, at most 13
hexadecimal digits, a signed exponent of at most three hexadecimal digits
below 400; 0.0000000000000X-3ff for zero), "." and ".a" to ".z"; anything
else, and any number past the largest Korva double, is ".". The values
here come from Python's own float() and float.fromhex().
"""
import re
import struct

import openpyxl

BIG = struct.unpack(">d", bytes.fromhex("7fdfffffffffffff"))[0]
DEC = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?$")
HEX = re.compile(r"^([+-]?)1\.([0-9a-fA-F]{1,13})[Xx]([+-])([0-9a-fA-F]{1,3})$")
ZERO = re.compile(r"^([+-]?)0\.0{0,13}[Xx]-3[fF][fF]$")

TEXTS = ["12", "1.5d3", "  1.5D3", "-2.5E-3", "+.5", "5.", "1e308", "-1e308", " 12 ", "12 ", "1e", "1,5",
         "abc", "0x10", "1.5.3", "inf", "nan", "+1.8000000000000X+001", "-1.0000000000000X-001",
         "+0.0000000000000X-3ff", "+1.fffffffffffffX+3fe", "+1.fffffffffffffX+3ff", "+1.0000000000000X+400",
         "1.X+1", "1.8X1", "0.5X+001", "1.00000000000000X+001", "+1.8000000000000X+001 ", ".", ".b", ".z",
         " .b", ".A", ".bb"]


def value(t):
    t = t.strip(" ")
    if t == ".":
        return "."
    if re.fullmatch(r"\.[a-z]", t):
        return t
    if DEC.match(t):
        x = float(t.strip().replace("d", "e").replace("D", "e"))
    elif ZERO.match(t):
        x = -0.0 if t.startswith("-") else 0.0
    elif HEX.match(t):
        sign, frac, esign, e = HEX.match(t).groups()
        if esign == "+" and len(e) == 3 and e[0] not in "0123":
            return "."
        x = float.fromhex("%s0x1.%sp%s%d" % (sign, frac, esign, int(e, 16)))
    else:
        return "."
    return "%.17g" % x if -BIG <= x <= BIG else "."


w = openpyxl.Workbook()
s = w.active
for i, t in enumerate(TEXTS):
    s.cell(row=i + 1, column=1, value=t).data_type = "s"
w.save("texts.xlsx")
with open("texts_expect.do", "w") as f:
    f.write("kavu\nE = (%s)\nend\n" % " \\ ".join(value(t) for t in TEXTS))
