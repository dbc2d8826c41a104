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

# Sheet parts whose packed bytes are a real deflate stream of 5 GiB of
# blanks in about 5 MB: one full-flushed block of 1 MiB of blanks repeated
# (each block starts afresh, so every copy packs to the same bytes). The
# archives are written here byte by byte, the sheet part last:
#   zip64_part.xlsx  a zip64 archive whose entry says 5 GiB
#   escape_part.xlsx the entry's 32-bit sizes all ones (the zip64 escape)
#                    without the extra field that would give the sizes
#   ratio_big.xlsx   the entry says 4,000,000,000 bytes, packed in 5 MB
#   long_claim.xlsx  the entry says 4 GiB - 16 bytes and a packed size far
#                    beyond the end of the file (the ratio check believed)
#   short_claim.xlsx the entry says a well-formed sheet of one cell, with
#                    its check sum, and the stream goes on for 5 GiB
#   zip64_small.xlsx that sheet alone, its sizes in a zip64 extra field
import zlib

HEAD = b'<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
CELL = b'<row r="1"><c r="A1"><v>1</v></c></row>'
TAIL = b"</sheetData></worksheet>"
co = zlib.compressobj(9, zlib.DEFLATED, -15)
head = co.compress(HEAD + CELL + TAIL) + co.flush(zlib.Z_FULL_FLUSH)
block = co.compress(b" " * (1 << 20)) + co.flush(zlib.Z_FULL_FLUSH)
assert co.compress(b" " * (1 << 20)) + co.flush(zlib.Z_FULL_FLUSH) == block
BLOCKS = 5 * 1024
stream = head + block * BLOCKS + co.compress(b"<!-- -->") + co.flush()
FULL = len(HEAD + CELL + TAIL) + BLOCKS * (1 << 20) + 8
SMALL = HEAD + CELL + TAIL

PARTS = [
    ("[Content_Types].xml",
     b'<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'),
    ("_rels/.rels",
     b'<?xml version="1.0"?><Relationships><Relationship Id="rId1" '
     b'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
     b'Target="xl/workbook.xml"/></Relationships>'),
    ("xl/workbook.xml",
     b'<?xml version="1.0"?><workbook><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>'),
    ("xl/_rels/workbook.xml.rels",
     b'<?xml version="1.0"?><Relationships><Relationship Id="rId1" '
     b'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
     b'Target="worksheets/sheet1.xml"/></Relationships>'),
]


def archive(name, size, crc=0, packed=None, escape=False, zip64=False, sheet=stream):
    """The archive whose sheet entry says size bytes unpacked (packed bytes
    packed, the stream's own length when None)."""
    out, central = bytearray(), bytearray()
    members = [(n, zlib.compress(d)[2:-4], len(d), len(zlib.compress(d)[2:-4]), zlib.crc32(d), False) for n, d in PARTS]
    members.append(("xl/worksheets/sheet1.xml", sheet, size, len(sheet) if packed is None else packed, crc,
                    escape or zip64))
    for n, data, usize, csize, c, big in members:
        extra = struct.pack("<HHQQ", 1, 16, usize, csize) if big and zip64 else b""
        u32, c32 = (0xFFFFFFFF, 0xFFFFFFFF) if big else (usize, csize)
        offset = len(out)
        fname = n.encode()
        version = 45 if big else 20
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, version, 0, 8, 0, 0x21, c, c32, u32, len(fname), len(extra))
        out += fname + extra + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, version, version, 0, 8, 0, 0x21, c, c32, u32,
                               len(fname), len(extra), 0, 0, 0, 0, offset)
        central += fname + extra
    start = len(out)
    out += central
    if zip64:
        record = len(out)
        out += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, len(members), len(members), len(central), start)
        out += struct.pack("<IIQI", 0x07064B50, 0, record, 1)
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(central), start, 0)
    open(name, "wb").write(bytes(out))


archive("zip64_part.xlsx", FULL, zip64=True)
archive("escape_part.xlsx", FULL, escape=True)
archive("ratio_big.xlsx", 4000000000)
archive("long_claim.xlsx", (1 << 32) - 16, packed=0x7FFFFFF0)
archive("short_claim.xlsx", len(SMALL), crc=zlib.crc32(SMALL))
archive("zip64_small.xlsx", len(SMALL), crc=zlib.crc32(SMALL), zip64=True, sheet=zlib.compress(SMALL)[2:-4])
