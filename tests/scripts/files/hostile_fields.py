#!/usr/bin/env python3
"""The files of hostile_fields.do: for each reader of a stranger's file, files
whose lengths, counts or offsets say more (or other) than the file holds,
written into the current folder from the formats' layouts by writers of their
own (tests/ref/xpt_fixtures.py and tests/ref/dta_writer.py), and workbooks
and archives patched from sound ones (the .xls seed of the workbook fuzz
target, archives made by Python's zipfile).
"""
import io
import os
import struct
import sys
import zipfile
import zlib

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', '..', 'ref'))
from xpt_fixtures import library, member, pad80  # noqa: E402
import xpt_ibm_ref  # noqa: E402
import dta_writer  # noqa: E402


def put(name, data):
    folder = os.path.dirname(name)
    if folder:
        os.makedirs(folder, exist_ok=True)
    with open(name, 'wb') as f:
        f.write(data)


def patch(data, at, piece):
    return data[:at] + piece + data[at + len(piece):]


# ---- transport files ------------------------------------------------------------

def xpt():
    # The NAMESTR lengths of the report: numbers of 8, 8, 8, 8 and 3 bytes and
    # a character variable of 65,535 bytes (which a signed 16-bit field reads
    # as -1), with observations as long as the lengths say.
    wide = [('a', 'N', 8, '', ''), ('b', 'N', 8, '', ''), ('c', 'N', 8, '', ''), ('d', 'N', 8, '', ''),
            ('e', 'N', 3, '', ''), ('s', 'C', 65535, 'widest', '')]
    put('long65535.xpt', library(member('W', wide, [[1.0, 2.0, 3.0, 4.0, 5.0, 'x' * 65535],
                                                     [6.0, 7.0, 8.0, 9.0, 10.0, 'yz']])))
    # 40,000 bytes: a length of 32,768 or more, negative when read signed.
    put('long40000.xpt', library(member('L', [('t', 'C', 40000, '', ''), ('n', 'N', 8, '', '')],
                                        [['abc', 42.0]])))
    # The same NAMESTR entries with observations of the 34 bytes that the
    # lengths sum to when 65,535 counts as -1: the file cannot hold one
    # observation of 65,570 bytes.
    head = library(member('W', wide, []))
    rows = b''
    for vals in ([1.0, 2.0, 3.0, 4.0, 5.0], [6.0, 7.0, 8.0, 9.0, 10.0]):
        rows += b''.join(xpt_ibm_ref.encode(v) for v in vals[:4]) + xpt_ibm_ref.encode(vals[4])[:3]
    put('short65535.xpt', head + pad80(rows))
    # formats.xpf beside a member with a value label: a LABEL, START or
    # FMTNAME wider than a value-label file allows, with rows as wide as the
    # widths say.
    kinds = library(member('K', [('ans', 'N', 8, '', 'YESNO')], [[1.0], [0.0]]))
    for folder, widths in [('lab65535', (8, 12, 65535)), ('start40000', (8, 40000, 40)), ('fmt9', (9, 12, 40))]:
        fmts = [('FMTNAME', 'C', widths[0], '', ''), ('START', 'C', widths[1], '', ''),
                ('LABEL', 'C', widths[2], '', '')]
        put(folder + '/kinds.xpt', kinds)
        put(folder + '/formats.xpf', library(member('FORMATS', fmts, [['YESNO', '1', 'Yes'], ['YESNO', '0', 'No']])))


# ---- dataset files -----------------------------------------------------------------

def small(release):
    w = dta_writer.Writer(release)
    w.var('id', 'long', '%12.0g')
    w.var('t', 'strL', '%9s')
    w.rows = [[1, ('own', 'first')], [2, ('own', 'second')]]
    return w


def dta():
    good = small(118).build()
    # N claims 2^39 observations of a file that holds two.
    at = good.index(b'<N>') + 3
    put('bign.dta', patch(good, at, struct.pack('<Q', 2 ** 39)))
    # The same claim in a file without strL variables.
    w = dta_writer.Writer(118)
    w.var('id', 'long', '%12.0g')
    w.var('x', 'double', '%10.0g')
    w.rows = [[1, 1.5], [2, 2.5]]
    b = w.build()
    put('bignum.dta', patch(b, b.index(b'<N>') + 3, struct.pack('<Q', 2 ** 39)))
    # Release 116 has no strL keys; these strL cells hold bytes all the same.
    w = dta_writer.Writer(117)
    w.var('id', 'long', '%12.0g')
    w.var('t', 'strL', '%9s')
    w.rows = [[1, None], [2, None], [3, None]]
    b = w.build().replace(b'<release>117', b'<release>116')
    b = b[:b.index(b'<map>')] + b[b.index(b'</map>') + 6:]
    b = b.replace(b'<strls></strls><value_labels></value_labels>', b'<value_labels></value_labels><blobs></blobs>')
    d = b.index(b'<data>') + 6
    cells = b'\x41' * 8 + struct.pack('<Q', 0x12345678) + struct.pack('<Q', 2 ** 63 + 8)
    rows = b''.join(struct.pack('<i', i + 1) + cells[8 * i:8 * i + 8] for i in range(3))
    put('strl116.dta', patch(b, d, rows))
    # A strL value whose length runs past the end of the file.
    g = good.index(b'GSO')
    put('gsolen.dta', patch(good, g + 3 + 4 + 8 + 1, struct.pack('<I', 2 ** 31 - 1)))
    # A value-label table whose text offset lies past its texts.
    w = dta_writer.Writer(118)
    w.var('x', 'byte', '%8.0g', vlab='xl')
    w.rows = [[1]]
    w.vlabs = [('xl', [(1, 'one')])]
    b = w.build()
    t = b.index(b'<lbl>') + 5 + 4 + 132
    put('vlaboff.dta', patch(b, t + 8, struct.pack('<i', 50)))
    # A characteristic whose length is above the format's limit.
    w = dta_writer.Writer(117)
    w.var('x', 'byte', '%8.0g')
    w.rows = [[1]]
    w.chars = [('_dta', 'note', 'text')]
    b = w.build()
    put('chlong.dta', patch(b, b.index(b'<ch>') + 4, struct.pack('<I', 70000)))
    # Release 119: K claims a million str2045 variables whose type codes are
    # in the file, and nothing of their other sections.
    b = dta_writer.Writer(119)
    b.var('a', 'str2045', '%9s')
    b = b.build()
    k = b.index(b'<K>') + 3
    types = b.index(b'<variable_types>') + len(b'<variable_types>')
    put('bigk.dta', patch(b, k, struct.pack('<i', 10 ** 6))[:types] + struct.pack('<H', 2045) * 10 ** 6 +
        b'</variable_types>')
    # Release 114 (untagged): K says 4,000 variables of a file that ends
    # after two type codes.
    head = bytes([114, 2, 1, 0]) + struct.pack('<hi', 4000, 1) + b'\0' * 81 + b' 1 Jan 2020 00:00\0'
    put('old114.dta', head + bytes([251, 251]))


# ---- XML -------------------------------------------------------------------------------

def xml_dta(types, nobs, obs):
    tl = ''.join("<type varname='v%d'>%s</type>" % (i + 1, t) for i, t in enumerate(types))
    vl = ''.join("<variable varname='v%d'/>" % (i + 1) for i in range(len(types)))
    data = ''.join('<o>' + ''.join('<v>%s</v>' % x for x in row) + '</o>' for row in obs)
    return ('<?xml version="1.0"?>\n<dta>\n<header><ds_format>113</ds_format><byteorder>LOHI</byteorder>'
            '<filetype>1</filetype><nvar>%d</nvar><nobs>%s</nobs><data_label></data_label>'
            '<time_stamp>1 Jan 2020 10:00</time_stamp></header>\n<descriptors><typelist>%s</typelist>'
            '<varlist>%s</varlist><srtlist></srtlist><fmtlist></fmtlist><lbllist></lbllist></descriptors>\n'
            '<variable_labels></variable_labels><expansion></expansion>\n<data>%s</data>\n'
            '<value_labels></value_labels>\n</dta>\n' % (len(types), nobs, tl, vl, data)).encode()


def xml_sheet(table_attrs, rows):
    body = ''.join('<Row>' + ''.join(rows_cells) + '</Row>' for rows_cells in rows)
    return ('<?xml version="1.0"?>\n<?mso-application progid="Excel.Sheet"?>\n'
            '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
            'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">\n'
            '<Worksheet ss:Name="S"><Table %s>%s</Table></Worksheet>\n</Workbook>\n'
            % (table_attrs, body)).encode()


def xml():
    put('strtype.xml', xml_dta(['str4000000000'], 1, [['a']]))
    put('moreobs.xml', xml_dta(['double'], 1, [[1], [2]]))
    put('morev.xml', xml_dta(['double'], 1, [[1, 2]]))
    put('hugenobs.xml', xml_dta(['double'], 10 ** 12, [[1]]))
    cell = '<Cell><Data ss:Type="Number">1</Data></Cell>'
    put('rowcount.xml', xml_sheet('ss:ExpandedColumnCount="1" ss:ExpandedRowCount="-5"', [[cell]]))
    put('rowsover.xml', xml_sheet('ss:ExpandedColumnCount="1" ss:ExpandedRowCount="1"', [[cell], [cell]]))


# ---- workbooks -------------------------------------------------------------------------

def xlsx(sheet_xml):
    parts = {
        '[Content_Types].xml': '<?xml version="1.0"?><Types/>',
        '_rels/.rels': '<?xml version="1.0"?><Relationships><Relationship Id="rId1" '
                       'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
                       'Target="xl/workbook.xml"/></Relationships>',
        'xl/workbook.xml': '<?xml version="1.0"?><workbook><sheets><sheet name="S" sheetId="1" r:id="rId1"/>'
                           '</sheets></workbook>',
        'xl/_rels/workbook.xml.rels': '<?xml version="1.0"?><Relationships><Relationship Id="rId1" '
                                      'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
                                      'worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
        'xl/worksheets/sheet1.xml': sheet_xml,
    }
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)
    return out.getvalue()


def records(stream):
    """(offset, type, length) of each BIFF record of a stream."""
    at = 0
    while at + 4 <= len(stream):
        t, n = struct.unpack_from('<HH', stream, at)
        yield at, t, n
        at += 4 + n


def workbooks(seed):
    row = '<row r="%s"><c r="A%s" t="n"><v>5</v></c></row>'
    put('rowneg.xlsx', xlsx('<worksheet><sheetData>' + row % ('-2147483648', '1') + '</sheetData></worksheet>'))
    put('rowbig.xlsx', xlsx('<worksheet><sheetData>' + row % ('4294967297', '1') + '</sheetData></worksheet>'))
    put('colfar.xlsx', xlsx('<worksheet><cols><col min="20000" max="20001" width="30"/>'
                            '<col min="2" max="1e12" width="12"/></cols><sheetData>' + row % ('1', '1') +
                            '</sheetData></worksheet>'))
    # The .xls seed: its Workbook stream lies whole in the file. A sheet whose
    # stream position lies past the stream's end, and a string table whose
    # count of strings is far above the strings it holds.
    with open(seed, 'rb') as f:
        xls = f.read()
    bof = xls.index(b'\x09\x08\x10\x00\x00\x06')
    stream = xls[bof:]
    for at, t, n in records(stream):
        if t == 0x0085:
            put('sheetpos.xls', patch(xls, bof + at + 4, struct.pack('<I', 0x7FFFFFF0)))
        if t == 0x00FC:
            put('sstcount.xls', patch(xls, bof + at + 4 + 4, struct.pack('<I', 0xFFFFFFFF)))


# ---- zip archives ----------------------------------------------------------------------

def zips():
    # A member whose zip64 field says it unpacks to 2^62 bytes.
    data = b'small member\n'
    packed = zlib.compress(data)[2:-4]
    crc = zlib.crc32(data)
    name = b'big.txt'
    extra = struct.pack('<HHQQ', 1, 16, 2 ** 62, len(packed))
    local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 8, 0, 0x21, crc, 0xFFFFFFFF, 0xFFFFFFFF,
                        len(name), len(extra)) + name + extra + packed
    central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0, 8, 0, 0x21, crc, 0xFFFFFFFF, 0xFFFFFFFF,
                          len(name), len(extra), 0, 0, 0, 0, 0) + name + extra
    end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(central), len(local), 0)
    put('zip64claim.zip', local + central + end)
    # A stored member whose sizes say more bytes than the archive holds.
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_STORED) as z:
        z.writestr('cut.txt', 'abcdef' * 10)
    b = out.getvalue()
    cd = b.index(b'PK\x01\x02')
    b = patch(b, cd + 20, struct.pack('<II', 10 ** 6, 10 ** 6))
    b = patch(b, 18, struct.pack('<II', 10 ** 6, 10 ** 6))
    put('sizepast.zip', b)


def main():
    xpt()
    dta()
    xml()
    workbooks(sys.argv[1] if len(sys.argv) > 1 else 'good.xls')
    zips()
    return 0


if __name__ == '__main__':
    sys.exit(main())
