#!/usr/bin/env python3
"""Transport files for the fdause and fdadescribe script tests, written from
the definition of the format by a writer of its own (numbers through the
rational encoder of xpt_ibm_ref.py).

Writes tests/scripts/xport/fdause_cases.files/*.xpt (and formats files in
subfolders). Run by hand; the files are kept beside the test.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(__file__))
from xpt_ibm_ref import encode  # noqa: E402
from _keep import keep_bytes  # noqa: E402

STAMP = b'01JAN24:10:20:30'
LIB = b'HEADER RECORD*******LIBRARY HEADER RECORD!!!!!!!000000000000000000000000000000  '
MEM = b'HEADER RECORD*******MEMBER  HEADER RECORD!!!!!!!000000000000000001600000000140  '
DSC = b'HEADER RECORD*******DSCRPTR HEADER RECORD!!!!!!!000000000000000000000000000000  '
OBS = b'HEADER RECORD*******OBS     HEADER RECORD!!!!!!!000000000000000000000000000000  '


def pad80(b):
    return b + b' ' * (-len(b) % 80)


def text(s, n):
    b = s.encode() if isinstance(s, str) else s
    return (b + b' ' * n)[:n]


def namestr(num, name, ntype, length, pos, label='', fmt=''):
    e = struct.pack('>HHHH', ntype, 0, length, num) + text(name.upper(), 8) + text(label, 40) + text(fmt, 8)
    e += struct.pack('>hhh', 0, 0, 0) + b'  ' + b' ' * 8 + struct.pack('>hh', 0, 0) + struct.pack('>i', pos)
    return e + bytes(52)


def member(name, variables, rows, nvars_text=None):
    """variables: (name, 'N'|'C', length, label, format); rows: lists of
    values (float/None/bytes for numbers, str for characters)."""
    out = MEM + DSC
    out += b'SAS     ' + text(name.upper(), 8) + text('SASDATA 6.06    bsd4.2', 48) + STAMP
    out += STAMP + b' ' * 64
    count = nvars_text if nvars_text is not None else b'%04d' % len(variables)
    out += pad80(b'HEADER RECORD*******NAMESTR HEADER RECORD!!!!!!!000000' + count + b'00000000000000000000')
    entries, pos = b'', 0
    for i, (vn, kind, length, label, fmt) in enumerate(variables):
        entries += namestr(i + 1, vn, 1 if kind == 'N' else 2, length, pos, label, fmt)
        pos += length
    out += pad80(entries) + OBS
    data = b''
    for row in rows:
        for (vn, kind, length, label, fmt), v in zip(variables, row):
            if kind == 'C':
                data += text(v, length)
            elif isinstance(v, bytes):
                data += (v + bytes(8))[:length]
            else:
                data += encode(v)[:length]
    return out + pad80(data)


def library(*members):
    return LIB + pad80(b'SAS     SAS     SASLIB  6.06    bsd4.2' + b' ' * 26 + STAMP) + STAMP + b' ' * 64 + b''.join(members)


def main():
    here = os.path.join(os.path.dirname(__file__), '..', 'scripts', 'xport', 'fdause_cases.files')
    if '--check' not in sys.argv:
        os.makedirs(here, exist_ok=True)
    failed = []

    # Written, or with --check compared with the kept fixture.
    def put(name, data):
        failed.append(keep_bytes(os.path.join(here, name), data, 'the transport writer'))

    nvars = [('id', 'N', 8, 'identifier', ''), ('when', 'N', 8, '', 'DATE'),
             ('stamp', 'N', 8, '', 'DATETIME'), ('ans', 'N', 8, 'answer', 'YESNO'),
             ('three', 'N', 3, '', ''), ('name', 'C', 5, '', '')]
    rows = [[1.0, 0.0, 86400.0, 1.0, 1.0, 'ab'], [2.0, 21915.0, b'.', 0.0, -2.5, 'cde'],
            [b'.', b'B', b'_', b'A', 0.1, '']]
    put('kinds.xpt', library(member('KINDS', nvars, rows)))
    fmts = [('FMTNAME', 'C', 8, '', ''), ('START', 'C', 12, '', ''), ('LABEL', 'C', 40, '', '')]
    os.makedirs(os.path.join(here, 'good'), exist_ok=True)
    put('good/kinds.xpt', library(member('KINDS', nvars, rows)))
    put('good/formats.xpf', library(member('FORMATS', fmts, [['YESNO', '1', 'Yes'], ['YESNO', '0', 'No'],
                                                            ['YESNO', '1', 'Again'], ['YESNO', '.b', 'B']])))
    # Upper-case file name of the formats file.
    os.makedirs(os.path.join(here, 'upper'), exist_ok=True)
    put('upper/kinds.xpt', library(member('KINDS', nvars, rows)))
    put('upper/FORMATS.xpf', library(member('FORMATS', fmts, [['YESNO', '1', 'Ja']])))
    for sub, frows in [('split', [['YESNO', '1', 'Yes'], ['OTHER', '1', 'o'], ['YESNO', '0', 'No']]),
                       ('bigb', [['YESNO', '.B', 'B']]),
                       ('range', None), ('type', None)]:
        os.makedirs(os.path.join(here, sub), exist_ok=True)
        put(sub + '/kinds.xpt', library(member('KINDS', nvars, rows)))
        if sub == 'range':
            f5 = fmts + [('END', 'C', 12, '', '')]
            data = library(member('FORMATS', f5, [['YESNO', '1', 'Yes', '3']]))
        elif sub == 'type':
            f5 = fmts + [('TYPE', 'C', 1, '', '')]
            data = library(member('FORMATS', f5, [['YESNO', '1', 'Yes', 'C']]))
        else:
            data = library(member('FORMATS', fmts, frows))
        put(sub + '/formats.xpf', data)
    # Three members.
    one = [('a', 'N', 8, '', '')]
    put('three.xpt', library(member('FIRST', one, [[1.0]]), member('SECOND', one, [[1.0], [2.0]]),
                             member('THIRD', [('s', 'C', 3000, 'long one', '')], [['x' * 3000]])))
    # A string variable with a format (value label).
    put('strfmt.xpt', library(member('S', [('s', 'C', 2, '', 'SEXF')], [['m']])))
    # Missing-value codes, and a one-byte pattern that is none: ".".
    put('codes.xpt', library(member('C', one, [[b'.'], [b'_'], [b'Z'], [b'7'], [1.0]])))
    # Blank observations of a string member: the one that ends the last
    # record is padding, one followed by another is read.
    cs = [('c', 'C', 10, '', '')]
    put('blanks.xpt', library(member('B', cs, [['x'], [''], ['']])))
    # Corruption points.
    good = library(member('P', one, [[1.0]]))
    # the entry starts at byte 8 * 80
    e = 8 * 80

    def patched(at, b):
        return good[:at] + b + good[at + len(b):]
    cases = {
        1: patched(e, b'\x00\x03'),
        2: patched(e + 4, b'\x00\x09'),
        4: patched(4 * 80, b'X'),
        5: patched(5 * 80, b'X'),
        6: patched(7 * 80, b'X'),
        7: patched(7 * 80 + 54, b'12x4'),
        8: patched(7 * 80 + 54, b'0000'),
        10: patched(10 * 80, b'X'),
    }
    for k, data in cases.items():
        put('point%d.xpt' % k, data)
    put('point3.xpt', library(member('P', [('c', 'C', 0, '', '')], [])))
    # the file ends after the NAMESTR entries: no observation header
    put('point9.xpt', good[:10 * 80])
    put('notxpt.xpt', b'x' * 80 + good[80:])
    put('short.xpt', good[:10 * 80 + 40])
    put('cut.xpt', good[:11 * 80 + 40])
    put('empty.xpt', LIB + pad80(b'SAS     SAS     SASLIB  6.06    bsd4.2' + b' ' * 26 + STAMP) + STAMP + b' ' * 64)
    # NAMESTR lengths far beyond the file's size.
    wide = [('c%d' % i, 'C', 32767, '', '') for i in range(20)]
    put('huge.xpt', library(member('H', wide, [])))
    return 1 if any(failed) else 0


if __name__ == '__main__':
    sys.exit(main())
