"""Reads a .docx file the way an independent program would and prints
what it holds, one fact a line: the paragraphs with their runs (text,
bold, italic, size in points), the tables (cells by rows, nested tables
inside cells), the inline images with their size in pixels, and the page
size. Used by the executable tests of Korva's Word documents; needs
python3-docx."""
import sys
import zipfile
import xml.etree.ElementTree as ET

import docx

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def flag(v):
    return "-" if v is None else ("1" if v else "0")


def cells(table, indent):
    for i, row in enumerate(table.rows, 1):
        print(indent + "row %d: %s" % (i, " | ".join(c.text for c in row.cells)))
        for j, c in enumerate(row.cells, 1):
            for t in c.tables:
                print(indent + "cell %d,%d table:" % (i, j))
                cells(t, indent + "  ")


def main(path):
    # The package must be a valid zip whose main part parses as XML.
    with zipfile.ZipFile(path) as z:
        ET.fromstring(z.read("word/document.xml"))
    d = docx.Document(path)
    for k, p in enumerate(d.paragraphs, 1):
        runs = ["%r b%s i%s s%s" % (r.text, flag(r.bold), flag(r.italic),
                                    "-" if r.font.size is None else "%g" % r.font.size.pt)
                for r in p.runs]
        print("para %d: %r [%s]" % (k, p.text, "; ".join(runs)))
    for k, t in enumerate(d.tables, 1):
        print("table %d:" % k)
        cells(t, "  ")
    for k, s in enumerate(d.inline_shapes, 1):
        print("image %d: %dx%d" % (k, round(s.width / 9525), round(s.height / 9525)))
    sec = d.sections[-1]
    print("page: %dx%d %s" % (sec.page_width.twips if hasattr(sec.page_width, "twips") else sec.page_width / 635,
                              sec.page_height.twips if hasattr(sec.page_height, "twips") else sec.page_height / 635,
                              "landscape" if sec.orientation == 1 else "portrait"))


if __name__ == "__main__":
    main(sys.argv[1])
