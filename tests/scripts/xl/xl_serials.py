"""Fixture and expected values for xl_serials.do.

Korva datetimes count milliseconds from 1 January 1960; the 1900 system's
serial s is (s - 21916) * 86400 * 1000 milliseconds, one day later for
serials before 60 (so that 59 and 60 both fall on 28 February 1900); the
1904 system's is (s - 20454) * 86400 * 1000. A result past the largest
Korva double (2^1023 less one unit in the last place, either sign) is no
value a cell holds and reads as missing.
"""
import math
import random
import re
import struct
import zipfile

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

BIG = struct.unpack(">d", bytes.fromhex("7fdfffffffffffff"))[0]
MISSING = None


def korva(v):
    return v if -BIG <= v <= BIG else MISSING


def ms_of(s, y1904):
    if y1904:
        return (s - 20454) * 86400.0 * 1000.0
    ms = (s - 21916) * 86400.0 * 1000.0
    return ms + 86400000.0 if ms < -1888358400000.0 else ms


def lit(v):
    """The value as a Kavu literal: 17 significant digits read back to the
    same double."""
    return "." if v is None else "%.17g" % v


random.seed(184)
plain = [1.5, 1e308, -1e308, 9e307, BIG, -BIG, 8.98846567431158e307]
serials = [1, 59, 60, 61, 2958465.5, 1e300, 1.04e300, 1.05e300, 1e305, -1e305, -1.04e300]
serials += [random.uniform(1, 60000) for _ in range(6)]

for y1904 in (False, True):
    w = openpyxl.Workbook()
    if y1904:
        w.epoch = CALENDAR_MAC_1904
    s = w.active
    for i, x in enumerate(plain):
        s.cell(row=i + 1, column=1, value=x)
    for i, x in enumerate(serials):
        s.cell(row=i + 1, column=2, value=x).number_format = "mm-dd-yy"
        s.cell(row=i + 1, column=3, value=x).number_format = "yyyy-mm-dd hh:mm:ss"
    w.save("serials1904.xlsx" if y1904 else "serials.xlsx")

# The serials as the file holds them (openpyxl writes 16 significant
# digits), read from the sheet's XML.
with zipfile.ZipFile("serials.xlsx") as z:
    sheet = z.read("xl/worksheets/sheet1.xml").decode()
serials = [float(re.search(r'<c r="B%d"[^>]*><v>([^<]*)</v>' % (i + 1), sheet).group(1)) for i in range(len(serials))]

with open("serials_expect.do", "w") as f:
    f.write("kavu\n")
    f.write("EP = (" + " \\ ".join(lit(korva(x)) for x in plain) + ")\n")
    for y1904, tag in ((False, ""), (True, "4")):
        days = [korva(ms_of(x, y1904) / 86400000.0) for x in serials]
        ms = [korva(ms_of(x, y1904)) for x in serials]
        f.write("ED%s = (%s)\n" % (tag, " \\ ".join(lit(v) for v in days)))
        f.write("EC%s = (%s)\n" % (tag, " \\ ".join(lit(v) for v in ms)))
        # the import keeps whole milliseconds (halves away from zero)
        whole = [None if v is None else math.copysign(math.floor(abs(v) + 0.5), v) for v in ms]
        f.write("ECW%s = (%s)\n" % (tag, " \\ ".join(lit(v) for v in whole)))
    f.write("end\n")
