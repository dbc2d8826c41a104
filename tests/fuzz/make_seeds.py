#!/usr/bin/env python3
"""Writes the seeds of the data-file readers' fuzz targets that come from a
writer rather than from the program itself: dataset files of the old
untagged releases and of tagged releases in both byte orders
(fuzz_dta_reader), a transport file whose NAMESTR lengths reach the length
checks (fuzz_xpt_reader), and value-label files with the optional END and
TYPE variables (fuzz_xpf_reader). Each dataset file holds a byte, a double
and a str4 variable, two observations, a value label and (where the release
has them) a characteristic, so that every section the reader walks is
there.

    python3 tests/fuzz/make_seeds.py

writes into tests/fuzz/corpus/. Run by hand; the seeds are kept.
"""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'ref'))
import dta_writer  # noqa: E402
from xpt_fixtures import library, member, pad80  # noqa: E402
import xpt_ibm_ref  # noqa: E402


def old_dta(release, msf=False):
    """An untagged dataset file of the release (102 to 115, not 109)."""
    e = '>' if msf else '<'
    letters = release <= 110 or release == 112
    namew = 33 if release >= 110 else 9
    fmtw = 7 if release < 105 else 12 if release < 114 else 49
    labw = 81 if release >= 107 else 32

    def num(fmt, x):
        return struct.pack(e + fmt, x)

    def field(text, w):
        b = text.encode()
        return b + b'\0' * (w - len(b))

    K, N = 3, 2
    if release == 102:
        out = bytes([release, 0, 1, 0]) + struct.pack('<hh', K, N) + field('old data', 32)
    else:
        out = bytes([release, 1 if msf else 2, 1, 0]) + num('h', K) + num('i', N) + field('old data', labw)
        if release >= 105:
            out += field(' 1 Jan 2020 00:00', 18)
    codes = [ord('b'), ord('d'), 127 + 4] if letters else [251, 255, 4]
    out += bytes(codes)
    for name in ('x', 'y', 's'):
        out += field(name, namew)
    out += num('h', 1) + num('h', 0) * K
    for fmt in ('%8.0g', '%9.0g', '%9s'):
        out += field(fmt, fmtw)
    out += field('xl', namew) + field('', namew) * 2
    out += field('The x', labw) + field('', labw) * 2
    if release >= 105:
        body = field('_dta', namew) + field('note', namew) + b'seed\0'
        if release >= 110:
            out += bytes([1]) + num('i', len(body)) + body + bytes([0]) + num('i', 0)
        else:
            out += bytes([1]) + num('h', len(body)) + body + bytes([0]) + num('h', 0)
    for x, y, s in ((1, 2.5, b'ab'), (2, -1.0, b'wxyz')):
        out += num('b', x) + num('d', y) + (s + b'\0' * 4)[:4]
    if release <= 105:
        out += num('h', 2) + field('xl', 10) + num('h', 1) + num('h', 2) + field('one', 8) + field('two', 8)
    else:
        texts = b'one\0two\0'
        table = num('i', 2) + num('i', len(texts)) + num('i', 0) + num('i', 4) + num('i', 1) + num('i', 2) + texts
        out += num('i', len(table)) + field('xl', 12 if release < 110 else 36) + table
    return out


def tagged_dta(release, msf):
    w = dta_writer.Writer(release, msf)
    w.var('x', 'byte', '%8.0g', 'The x', 'xl')
    w.var('y', 'double', '%10.2f')
    w.var('s', 'str4', '%9s')
    w.var('t', 'strL', '%9s')
    w.sort = [1]
    w.rows = [[1, 2.5, 'ab', ('own', 'first')], [2, None, 'wxyz', ('ref', 4, 1)]]
    w.vlabs = [('xl', [(1, 'one'), (2, 'two')])]
    w.chars = [('_dta', 'note', 'seed')]
    return w.build()


def put(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def main():
    for release in (102, 103, 105, 106, 107, 108, 110, 111, 112, 113, 114):
        put('fuzz_dta_reader', 's%d.dta' % release, old_dta(release))
    put('fuzz_dta_reader', 's114_msf.dta', old_dta(114, True))
    put('fuzz_dta_reader', 's108_msf.dta', old_dta(108, True))
    put('fuzz_dta_reader', 's119.dta', tagged_dta(119, False))
    put('fuzz_dta_reader', 's119_msf.dta', tagged_dta(119, True))
    put('fuzz_dta_reader', 's117_msf.dta', tagged_dta(117, True))
    # NAMESTR lengths of 8, 8, 8, 8, 3 and 65,535 bytes, with observations
    # of the 34 bytes a signed read of the last length sums to.
    wide = [('a', 'N', 8, '', ''), ('b', 'N', 8, '', ''), ('c', 'N', 8, '', ''), ('d', 'N', 8, '', ''),
            ('e', 'N', 3, '', ''), ('s', 'C', 65535, '', '')]
    rows = b''.join(b''.join(xpt_ibm_ref.encode(float(v)) for v in range(k, k + 4)) + xpt_ibm_ref.encode(5.0)[:3]
                    for k in (1, 6))
    put('fuzz_xpt_reader', 'wide65535.xpt', library(member('W', wide, [])) + pad80(rows))
    fmts = [('FMTNAME', 'C', 8, '', ''), ('START', 'C', 12, '', ''), ('LABEL', 'C', 40, '', '')]
    put('fuzz_xpf_reader', 'formats.xpf',
        library(member('FORMATS', fmts, [['YESNO', '0', 'No'], ['YESNO', '1', 'Yes'], ['YESNO', '.b', 'B']])))
    put('fuzz_xpf_reader', 'end_type.xpf',
        library(member('FORMATS', fmts + [('END', 'C', 12, '', ''), ('TYPE', 'C', 1, '', '')],
                       [['YESNO', '0', 'No', '0', 'N'], ['OTHER', '1', 'One', '1', 'N']])))
    # The parts of a workbook for the .xlsx target, which packs them itself:
    # shared strings, a sheet with columns, merges and styled cells, and
    # styles with number formats, fonts, fills, borders and cell formats.
    sst = '<sst><si><t>one</t></si><si><r><t>ri</t></r><r><t>ch</t></r><rPh><t>x</t></rPh></si></sst>'
    sheet = ('<worksheet><sheetViews><sheetView showGridLines="0"/></sheetViews>'
             '<cols><col min="1" max="2" width="12" style="1"/><col min="4" width="3" hidden="1"/></cols>'
             '<sheetData><row r="1" customHeight="1" ht="20"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>2.5</v></c>'
             '<c r="C1" t="inlineStr"><is><t>in</t></is></c></row><row r="3" customFormat="1" s="1">'
             '<c r="A3" t="b"><v>1</v></c><c r="B3" t="e"><v>#N/A</v></c><c r="C3"><f>B1*2</f><v>5</v></c></row>'
             '</sheetData><mergeCells><mergeCell ref="A5:C6"/></mergeCells></worksheet>')
    styles = ('<styleSheet><numFmts><numFmt numFmtId="164" formatCode="0.000"/></numFmts>'
              '<fonts><font><sz val="11"/><name val="Calibri"/></font><font><b/><i/><u val="double"/>'
              '<color rgb="FF112233"/><vertAlign val="superscript"/></font></fonts>'
              '<fills><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="solid">'
              '<fgColor indexed="10"/></patternFill></fill></fills>'
              '<borders><border><left style="thin"><color rgb="FF000000"/></left><diagonal style="dashed"/></border>'
              '</borders><cellXfs><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
              '<xf numFmtId="164" fontId="1" fillId="1" borderId="0"><alignment horizontal="center" '
              'vertical="top" wrapText="1" textRotation="45" indent="2"/><protection locked="0"/></xf></cellXfs>'
              '</styleSheet>')
    put('fuzz_xlsx_book', 'parts.txt', (sst + '\0' + sheet + '\0' + styles).encode())
    return 0


if __name__ == '__main__':
    sys.exit(main())
