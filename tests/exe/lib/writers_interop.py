#!/usr/bin/env python3
"""Files that korva writes, read by readers of Python's own.

1. 10,000 doubles go into korva as text (shortest round-trip forms),
   fdasave writes them to a transport file, and a reader written here from
   the definition of the format (IBM numbers decoded on exact rationals)
   must find every value exactly; fdause and a second fdasave must give the
   same data bytes.
2. _export_delimited and outsheet files are read with the csv module: the
   doubles agree with the values to the digits the formats keep, strings
   with commas, double quotes and line ends come back whole, "." is an
   empty field.
usage: writers_interop.py KORVA
"""
import csv
import os
import random
import re
import struct
import subprocess
import sys
from fractions import Fraction

korva = sys.argv[1]
failures = 0


def fail(msg):
    global failures
    failures += 1
    print('FAILED:', msg)


def run(do):
    with open('job.do', 'w') as f:
        f.write(do)
    with open('job.do') as f:
        out = subprocess.run([korva, '-q'], stdin=f, capture_output=True, text=True).stdout
    if re.search(r'^r\(\d+\);', out, re.M):
        fail('korva reported an error:\n' + out)
    return out


def ibm_value(b):
    if b[1:] == bytes(7) and b[0] != 0:
        return None   # a missing-value code
    sign = -1 if b[0] & 0x80 else 1
    e = (b[0] & 0x7F) - 64
    return sign * Fraction(int.from_bytes(b[1:], 'big'), 1 << 56) * Fraction(16) ** e


def xpt_data(path):
    """The observation bytes and (name, length) of the first member."""
    data = open(path, 'rb').read()
    assert data[:20] == b'HEADER RECORD*******', path
    at = 80 * 7
    n = int(data[at + 54:at + 58])
    at += 80
    variables = []
    for i in range(n):
        e = data[at + 140 * i:at + 140 * (i + 1)]
        variables.append((e[8:16].decode().strip(), int.from_bytes(e[4:6], 'big')))
    at += 140 * n
    at += -at % 80
    assert data[at:at + 20] == b'HEADER RECORD*******' and b'OBS' in data[at:at + 48], path
    return data[at + 80:], variables


# 1. transport files
rng = random.Random(7)
values = []
while len(values) < 10000:
    x = rng.choice([-1, 1]) * rng.random() * 2.0 ** rng.randint(-200, 200)
    if rng.random() < 0.2:
        x = float(rng.randint(-10 ** 9, 10 ** 9)) / 8
    values.append(x)
with open('vals.raw', 'w') as f:
    for x in values:
        f.write(repr(x) + '\n')
run('infile double x using vals.raw\nfdasave t\nfdause t, clear\nfdasave t2\n')
obs, variables = xpt_data('t.xpt')
if variables != [('X', 8)]:
    fail('NAMESTR of t.xpt: %r' % variables)
for i, x in enumerate(values):
    v = ibm_value(obs[8 * i:8 * i + 8])
    if v != Fraction(x):
        fail('value %d: %r read back as %r' % (i + 1, x, v))
        break
if obs[80000:].strip(b' '):
    fail('t.xpt: bytes after the observations are not blank padding')
if xpt_data('t2.xpt')[0] != obs:
    fail('fdause then fdasave changed the data bytes')

# 2. delimited text
run('''set obs 400
gen double d = (_n - 200) / 7
gen float f = _n / 3
replace d = . in 5
gen str20 s = "plain" + string(_n)
replace s = "a,b" in 2
replace s = `"say "hi""' in 3
replace s = "two" + char(10) + "lines" in 4
_export_delimited using e.csv
outsheet d s using o.out, comma
''')
with open('e.csv', newline='') as f:
    rows = list(csv.reader(f))
if rows[0] != ['d', 'f', 's']:
    fail('header of e.csv: %r' % rows[0])
rows = rows[1:]
if len(rows) != 400:
    fail('e.csv has %d rows' % len(rows))
for n, row in enumerate(rows, 1):
    d = (n - 200) / 7
    if n == 5:
        if row[0] != '':
            fail('"." written as %r' % row[0])
    elif abs(float(row[0]) - d) > 1e-15 * max(1.0, abs(d)):
        fail('e.csv d in %d: %s for %r' % (n, row[0], d))
    fv = struct.unpack('f', struct.pack('f', n / 3))[0]
    if abs(float(row[1]) - fv) > 1e-7 * abs(fv):
        fail('e.csv f in %d: %s for %r' % (n, row[1], fv))
    want = {2: 'a,b', 3: 'say "hi"', 4: 'two\nlines'}.get(n, 'plain%d' % n)
    if row[2] != want:
        fail('e.csv s in %d: %r' % (n, row[2]))
with open('o.out', newline='') as f:
    rows = list(csv.reader(f))[1:]
for n, row in enumerate(rows[:10], 1):
    if n != 5 and abs(float(row[0]) - (n - 200) / 7) > 1e-6 * abs((n - 200) / 7):
        fail('o.out d in %d: %s' % (n, row[0]))
sys.exit(1 if failures else 0)
