# Writes the fixtures of hostile_names.do: for each name (given on the
# command line as "h" and the hexadecimal digits of its bytes) one file per
# reader that carries it as a variable name, and one per reader that carries
# it as a value-label name. The dataset, XML and transport files are the
# base files the do-file saved, with the placeholder names replaced in
# place; the others are written here. A reader whose format cannot hold the
# name (too long for its field, bytes it cannot carry) gets no file.
import os
import sqlite3
import sys

import openpyxl

VAR = b"zzzzzzzz"      # the placeholder variable name of the base files
LBL = b"qqqqqqqq"      # the placeholder value-label name


def patch(data, old, new, width):
    """Every field that holds old (NUL-padded to width) holds new instead."""
    if len(new) >= width:
        return None
    field = new + b"\0" * (width - len(new))
    out, at = bytearray(data), 0
    while True:
        p = out.find(old + b"\0", at)
        if p < 0:
            return bytes(out)
        out[p:p + width] = field
        at = p + width


def xml_attr(name):
    out = []
    for c in name:
        if c < 0x20:
            out.append(b"&#%d;" % c)
        elif c in b"&<>'\"":
            out.append(b"&#%d;" % c)
        else:
            out.append(bytes([c]))
    return b"".join(out)


def write(path, data):
    if data is not None:
        with open(path, "wb") as f:
            f.write(data)


def text_of(name):
    try:
        return name.decode("utf-8")
    except UnicodeDecodeError:
        return None


def main(hexes):
    names = [bytes.fromhex(h[1:]) for h in hexes]
    base = {}
    for f in os.listdir("."):
        if f.startswith(("base", "lbase")):
            with open(f, "rb") as fh:
                base[f] = fh.read()
    db = sqlite3.connect("test.db")
    for i, name in enumerate(names, 1):
        # Dataset files of every release written: 129-byte name fields from
        # 118 on, 33 before.
        for rel, width in (("118", 129), ("117", 33), ("116", 33), ("115", 33)):
            write("d%s_%d.dta" % (rel, i), patch(base["base%s.dta" % rel], VAR, name, width))
            write("l%s_%d.dta" % (rel, i), patch(base["lbase%s.dta" % rel], LBL, name, width))
        # The dataset XML form.
        x = base["base.xml"].replace(b"varname='" + VAR + b"'", b"varname='" + xml_attr(name) + b"'")
        write("x_%d.xml" % i, x)
        x = base["lbase.xml"].replace(b"'" + LBL + b"'", b"'" + xml_attr(name) + b"'")
        x = x.replace(b">" + LBL + b"<", b">" + xml_attr(name) + b"<")
        write("xl_%d.xml" % i, x)
        # The spreadsheet XML form: a names row and one data row.
        write("e_%d.xml" % i, b'<?xml version="1.0"?>\n'
              b'<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
              b'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">\n'
              b'<Worksheet ss:Name="S"><Table ss:ExpandedColumnCount="1" ss:ExpandedRowCount="2">\n'
              b'<Row><Cell><Data ss:Type="String">' + xml_attr(name) + b'</Data></Cell></Row>\n'
              b'<Row><Cell><Data ss:Type="Number">1</Data></Cell></Row>\n'
              b'</Table></Worksheet></Workbook>\n')
        # Transport files: 8-byte names and format names, padded with blanks.
        if len(name) <= 8:
            t = base["base.xpt"].replace(VAR.upper(), name + b" " * (8 - len(name)))
            write("t_%d.xpt" % i, t)
            t = base["lbase.xpt"].replace(LBL.upper(), name + b" " * (8 - len(name)))
            write("tl_%d.xpt" % i, t)
        # Delimited text, dictionaries of infile and infix.
        write("c_%d.csv" % i, name + b"\r\n1\r\n")
        write("f_%d.dct" % i, b"dictionary {\n  float " + name + b"\n}\n1\n")
        write("fl_%d.dct" % i, b"dictionary {\n  float v:" + name + b"\n}\n1\n")
        write("i_%d.dct" % i, b"infix dictionary {\n  " + name + b" 1-1\n}\n1\n")
        # Haver series names: 11 bytes at most, one per line; an empty name
        # cannot be one (the series after the empty name is the first).
        if 0 < len(name) <= 11 and b"\n" not in name:
            write("names_%d" % i, name + b"\n")
        # A workbook: text it can hold.
        text = text_of(name)
        if text is not None:
            try:
                w = openpyxl.Workbook()
                w.active.append([text])
                w.active.append([1])
                w.save("w_%d.xlsx" % i)
            except Exception:   # characters a workbook cannot hold
                pass
        # The SQLite driver hands a column name beyond ASCII back re-encoded
        # as if it were Latin-1, so the database tables keep to ASCII.
        if text is not None and text.isascii():
            db.execute('CREATE TABLE t%d ("%s" INTEGER)' % (i, text.replace('"', '""')))
            db.execute("INSERT INTO t%d VALUES (1)" % i)
            write("t%d.table" % i, b"")
    db.commit()
    db.close()


main(sys.argv[1:])
