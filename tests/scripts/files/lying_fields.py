# Makes the files of lying_fields.do: graph files, serset streams and Kavu
# libraries and object files, each with one field that claims more than
# its record or its file holds, or a number no reader may pass on.
import struct

nan = float("nan")


def i16(v):
    return struct.pack("<h", v)


def i32(v):
    return struct.pack("<i", v)


def dbl(v):
    return struct.pack("<d", v)


# Graph files: the header (version 36 as-is, version 2 a graph7 page), a
# page of 6 by 4 inches, one hostile command, the end command.
def graph(version, command):
    head = bytes([129, 132, version, 2])
    page = bytes([0]) + struct.pack("<hhdd", 32000, 21333, 6.0, 4.0) + bytes([255, 255, 255])
    return head + page + command + bytes([15])


ATTR, TEXT, PIE, BEZIER, VALUES, WEIGHTED, LINE = 148, 150, 151, 66, 152, 154, 48
commands = {
    "text_long": bytes([TEXT]) + i16(100) + i16(100) + i16(30000) + b"abc",
    "text_negative": bytes([TEXT]) + i16(100) + i16(100) + i16(-5) + b"abc",
    "font_long": bytes([ATTR, 31]) + i16(200) + b"f" * 200,
    "format_long": bytes([VALUES]) + i16(0) + i16(0) + i16(1) + i16(2) + i16(100) + b"%9.0g" + b"\0" * 95,
    "dash_many": bytes([ATTR, 20]) + i16(40) + i32(1) * 41,
    "pie_angle_nan": bytes([PIE]) + i16(100) + i16(100) + i16(50) + dbl(nan) + dbl(10),
    "text_size_nan": bytes([ATTR, 11]) + dbl(nan),
    "line_width_huge": bytes([ATTR, 23]) + dbl(1e300),
    "curve_point_far": bytes([BEZIER]) + i32(1 << 30) * 8,
    "weight_scale_nan": bytes([WEIGHTED]) + i16(0) + i16(0) + i16(1) + i16(2) + dbl(nan),
    "bounds_infinite": bytes([ATTR, 27]) + dbl(float("inf")) + dbl(1),
    "operand_cut": bytes([LINE]) + i16(1),
    "wait_24_days": bytes([53]) + i32(2147483647),
    "shade_level_huge": bytes([ATTR, 7]) + dbl(1.9e174),
    "cloud_box_far": bytes([146]) + i16(0) + i16(0) + i16(1) + i32(0) + i32(0) + i32(1 << 30) + i32(1000),
}
for name, command in commands.items():
    open("asis_" + name + ".gph", "wb").write(graph(36, command))
    open("page_" + name + ".gph", "wb").write(graph(2, command))
# A version-1 page whose first command gives a source page of no rows.
open("page_v1_no_rows.gph", "wb").write(bytes([129, 132, 1, 2, 0]) + i16(0) + i16(0) + bytes([15]))


# Serset streams (version 3): K type codes, N records, the records given.
def serset(codes, n, records=b""):
    b = b"sersetreadwrite\0" + bytes([3, 2]) + i32(len(codes)) + i32(n) + bytes(codes)
    for j in range(len(codes)):
        b += (b"v%d" % j).ljust(150, b"\0")
    for j in range(len(codes)):
        b += b"%9.0g".ljust(57, b"\0")
    b += dbl(0) * (2 * len(codes))
    return b + records


open("type_code_0.ser", "wb").write(serset([0], 2000000000))
open("type_code_245.ser", "wb").write(serset([245], 2, b"a" * 490))
open("records_missing.ser", "wb").write(serset([255], 1000, dbl(1.5) * 3))


# A container of Kavu code (capacity slots, one member named name at the
# given offset, its record head claiming `bytes` and `words`) followed by
# the record of a short function.
def container(name, capacity, offset, bytes_, words):
    head = b"\x81\x92\xa7\xb9\x02\x00" + struct.pack("<h", 7) + i32(1) + i32(capacity)
    table_a = i32(0) * capacity
    table_b = i32(offset) + i32(0) * (capacity - 1)
    names = name.encode().ljust(129, b"\0") + b"\0" * 129 * (capacity - 1)
    classes = b"\0" * 129 * capacity
    directory = head + table_a + table_b + names + classes
    record = i32(bytes_) + i32(words) + i32(1) + struct.pack("<hhh", 1, 2, 1510) + i32(1510) * 3
    return directory, record


for ext, capacity in (("klib", 2), ("ko", 20)):
    size = 16 + 8 * capacity + 258 * capacity
    cases = {
        "past_end": (size + 1000, 12, 3),
        "offset_negative": (-4, 12, 3),
        "claims_more": (size, 400000000, 100000000),
        "sizes_disagree": (size, 40, 3),
    }
    for case, (offset, bytes_, words) in cases.items():
        name = "l" + case.replace("_", "")
        directory, record = container(name, capacity, offset, bytes_, words)
        open(name + "." + ext, "wb").write(directory + record)
