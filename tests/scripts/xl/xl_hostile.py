# Makes the damaged workbooks of xl_hostile.do: good.xlsx; cut_part.xlsx,
# whose sheet part's directory entry claims 100 bytes more than its data
# unpack to; ratio_part.xlsx, whose sheet part unpacks 41 MiB of blanks
# from a few kilobytes; cut_stream.xls, good.xls with its sheet's EOF
# record made another record, so that the sheet stream runs out first.
import struct
import zipfile

import openpyxl

wb = openpyxl.Workbook()
wb.active.title = "data"
wb.active["A1"] = "hello"
wb.active["A2"] = 2.5
wb.save("good.xlsx")

SHEET = "xl/worksheets/sheet1.xml"


def rewrite(name, sheet_bytes):
    with zipfile.ZipFile("good.xlsx") as src, zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            data = src.read(info.filename)
            dst.writestr(info.filename, sheet_bytes(data) if info.filename == SHEET else data)


rewrite("cut_part.xlsx", lambda b: b)
raw = bytearray(open("cut_part.xlsx", "rb").read())
# The central directory entry of the sheet part: its uncompressed size
# (offset 24) made 100 bytes larger, in the local header as well.
pos = 0
while True:
    pos = raw.find(b"PK\x01\x02", pos)
    assert pos >= 0
    n = struct.unpack_from("<H", raw, pos + 28)[0]
    if raw[pos + 46:pos + 46 + n].decode() == SHEET:
        size = struct.unpack_from("<I", raw, pos + 24)[0]
        struct.pack_into("<I", raw, pos + 24, size + 100)
        # The part's local header (offset 42 of the entry) says the same.
        local = struct.unpack_from("<I", raw, pos + 42)[0]
        struct.pack_into("<I", raw, local + 22, size + 100)
        break
    pos += 4
open("cut_part.xlsx", "wb").write(bytes(raw))

rewrite("ratio_part.xlsx", lambda b: b.replace(b"<sheetData>", b"<sheetData>" + b" " * (41 << 20), 1))

xls = bytearray(open("good.xls", "rb").read())
# The last EOF record (type 0x000A, no data) after the sheet's WINDOW2
# record (0x023E) becomes a record of type 0x0000.
w = xls.rfind(b"\x3e\x02")
eof = xls.find(b"\x0a\x00\x00\x00", w)
assert w >= 0 and eof > w
xls[eof] = 0
open("cut_stream.xls", "wb").write(bytes(xls))
