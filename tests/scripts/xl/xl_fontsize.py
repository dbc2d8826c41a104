"""Fixtures and expected sizes for xl_fontsize.do.

The report gives a font's size as a whole number: the file's size cut
towards zero and held within the 32-bit range; a size that is no number
counts as absent (the default 11).
"""
import math
import zipfile

import openpyxl

SIZES = ["11", "10.5", "409", "-5", "1e300", "-1e300", "2147483648", "-2147483649", "inf", "nan", "abc"]

wb = openpyxl.Workbook()
wb.active["A1"] = 1
wb.save("fs_base.xlsx")


def expected(text):
    try:
        x = float(text)
    except ValueError:
        x = 0.0          # strtod reads no number at all as 0
    if math.isnan(x):
        return 11
    return int(max(min(x, 2**31 - 1), -2**31))


with zipfile.ZipFile("fs_base.xlsx") as src:
    parts = [(i, src.read(i.filename)) for i in src.infolist()]
for k, size in enumerate(SIZES):
    with zipfile.ZipFile("fs%d.xlsx" % k, "w", zipfile.ZIP_DEFLATED) as dst:
        for info, data in parts:
            if info.filename == "xl/styles.xml":
                assert b'<sz val="11"/>' in data
                data = data.replace(b'<sz val="11"/>', b'<sz val="%s"/>' % size.encode())
            dst.writestr(info.filename, data)
with open("fs_expect.do", "w") as f:
    f.write("kavu\nE = (%s)\nend\n" % ", ".join('"%d"' % expected(s) for s in SIZES))
