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
3. One table of every writer and its readers, Korva's own and a peer's
   (pandas; R's haven and foreign; xmllint and ElementTree), over hostile
   values: a name beyond ASCII, a carriage return and a tab in a text, a
   leading missing number, a labelled .a, the largest double, a label that
   a field cuts inside a character. Each file is parsed by a peer, each
   value compared; a control character is refused by the writers whose
   format cannot hold one. Then the other way: numbers past the largest
   double, as every reader meets them in a peer's file, are ".".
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
        out = subprocess.run([korva, '-q'], stdin=f, capture_output=True, encoding='utf-8',
                             errors='replace').stdout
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

# 3. the table of writers and readers, over hostile values
MAXD = 8.988465674311579e307
LABEL = 'Größe äöü, a label that runs past forty bytes'
HOSTILE = '''clear
set obs 4
gen double größe = .
replace größe = c(maxdouble) in 2
replace größe = .a in 3
replace größe = 1.5 in 4
label define gl .a "missing a" 1 "one"
label values größe gl
label variable größe "%s"
gen str20 s = "cr" + char(13) + "in"
replace s = "tab" + char(9) + "here" in 2
replace s = "plain" in 3
replace s = "end" in 4
''' % LABEL
# What Korva reads back: every value, and (where the form keeps them) the
# value label of .a. What a form cannot hold is given: insheet reads a line
# end inside quotes as a blank (s1), the spreadsheet form writes every
# missing number as a cell without a value (g3).
CHECK = '''capture program drop check_back
program check_back
    args tag labels s1 g3
    if "`g3'" == "" local g3 .a
    capture confirm numeric variable größe
    local ok = _rc == 0 & _N == 4
    if `ok' local ok = größe[1] == . & größe[2] == c(maxdouble) & größe[3] == `g3' & größe[4] == 1.5
    capture confirm string variable s
    if `ok' local ok = _rc == 0
    if `ok' local ok = s[2] == "tab" + char(9) + "here" & s[3] == "plain" & s[4] == "end"
    if `ok' & `"`s1'"' == "" local ok = s[1] == "cr" + char(13) + "in"
    else if `ok' local ok = s[1] == `"`s1'"'
    if `ok' & "`labels'" != "" local ok = `"`: label gl .a'"' == "missing a"
    display "ROW `tag' " `ok'
    if !`ok' {
        describe
        list, nolabel
        forvalues i = 1/`=_N' {
            capture display %21x größe[`i']
        }
    }
end
'''
out = run(HOSTILE + CHECK + '''save h
outsheet using h.csv, comma nolabel
_export_delimited using he.csv, nolabel
xmlsave h
xmlsave hl, legible dtd
xmlsave hx, doctype(excel)
use h, clear
check_back save/use labels
insheet using h.csv, clear
check_back outsheet/insheet "" "cr in"
insheet using he.csv, clear
check_back _export_delimited/insheet "" "cr in"
xmluse h, clear
check_back xmlsave/xmluse labels
xmluse hl, clear
check_back xmlsave-legible-dtd/xmluse labels
xmluse hx, firstrow clear
check_back xmlsave-excel/xmluse-firstrow "" "" .
''')


def rows(text):
    return {m.group(1): m.group(2) for m in re.finditer(r'^ROW (\S+) (\d)$', text, re.M)}


def korva_rows(text, want):
    got = rows(text)
    for tag in want:
        if got.get(tag) != '1':
            fail('korva %s: values not read back (%r)\n%s' % (tag, got.get(tag), text))


korva_rows(out, ['save/use', 'outsheet/insheet', '_export_delimited/insheet', 'xmlsave/xmluse',
                 'xmlsave-legible-dtd/xmluse', 'xmlsave-excel/xmluse-firstrow'])

# the peers: pandas
try:
    import math
    import pandas as pd
    d = pd.read_stata('h.dta', convert_categoricals=False)
    if list(d.columns) != ['größe', 's']:
        fail('pandas read_stata names: %r' % list(d.columns))
    g = list(d['größe'])
    if not (math.isnan(g[0]) and g[1] == MAXD and math.isnan(g[2]) and g[3] == 1.5):
        fail('pandas read_stata values: %r' % g)
    if list(d['s']) != ['cr\rin', 'tab\there', 'plain', 'end']:
        fail('pandas read_stata texts: %r' % list(d['s']))
    for f in ('h.csv', 'he.csv'):
        c = pd.read_csv(f, dtype=str, keep_default_na=False)
        if list(c.columns) != ['größe', 's']:
            fail('pandas read_csv %s names: %r' % (f, list(c.columns)))
        g = list(c['größe'])
        if g[0] != '' or float(g[1]) != MAXD or g[2] != '.a' or float(g[3]) != 1.5:
            fail('pandas read_csv %s numbers: %r' % (f, g))
        if list(c['s']) != ['cr\rin', 'tab\there', 'plain', 'end']:
            fail('pandas read_csv %s texts: %r' % (f, list(c['s'])))
except ImportError:
    fail('pandas is not installed (scripts/setup.sh installs it)')
except Exception as e:  # noqa: BLE001
    fail('pandas refuses a file: %r' % e)

# the XML files: xmllint (validating the form with its DTD), ElementTree
import xml.etree.ElementTree as ET
for f, flags in (('h.xml', []), ('hl.xml', ['--valid']), ('hx.xml', [])):
    r = subprocess.run(['xmllint', '--noout'] + flags + [f], capture_output=True, text=True)
    if r.returncode != 0:
        fail('xmllint refuses %s: %s' % (f, r.stderr[:400]))
    try:
        root = ET.parse(f).getroot()
    except ET.ParseError as e:
        fail('ElementTree refuses %s: %s' % (f, e))
        continue
    texts = [e.text or '' for e in root.iter() if e.tag.endswith('Data') or e.tag == 'v']
    if 'cr\rin' not in texts:
        fail('%s: the carriage return did not come back: %r' % (f, texts[:12]))
    if f != 'hx.xml':
        names = [e.get('varname') for e in root.iter('variable')]
        if names != ['größe', 's']:
            fail('%s: variable names %r' % (f, names))
        labels = {e.get('value'): e.text for e in root.iter('label')}
        if 'missing a' not in labels.values():
            fail('%s: value labels %r' % (f, labels))
    elif 'größe' not in texts:
        fail('hx.xml: the names row %r' % texts[:4])

# a control character: the XML writers refuse it, and write no file
out = run(HOSTILE + '''replace s = "c" + char(1) in 3
foreach f in "" ", doctype(excel)" {
    capture xmlsave hc `f'
    display "REFUSED " _rc
    capture confirm file hc.xml
    display "NOFILE " _rc
}
''')
if re.findall(r'^REFUSED (\d+)$', out, re.M) != ['109', '109'] or re.findall(r'^NOFILE (\d+)$', out, re.M) != ['601', '601']:
    fail('xmlsave of a control character:\n' + out)

# transport files: fdasave (names cut to 8 bytes, labels to 40, never inside
# a character) read by fdause, pandas and haven. The numbers stop below
# 2^249, and the texts fill the 80 bytes of the observations exactly:
# pandas counts every 8 blanks of the last 80 bytes as padding.
out = run(HOSTILE + CHECK + '''replace größe = 2.5 in 2
replace s = "the last one" in 4
recast str12 s
rename größe aäöüäöü
label values aäöüäöü gl
fdasave hx, rename
drop _all
label drop _all
fdause hx
rename aäöü größe
replace größe = c(maxdouble) in 2
assert s[4] == "the last one"
replace s = "end" in 4
check_back fdasave/fdause labels
display "VARLABEL " ustrinvalidcnt(`"`: variable label größe'"') " " strlen(`"`: variable label größe'"')
''')
korva_rows(out, ['fdasave/fdause'])
if not re.search(r'^VARLABEL 0 (39|40)$', out, re.M):
    fail('fdause: the variable label is cut inside a character:\n' + out)
try:
    import pandas as pd
    x = pd.read_sas('hx.xpt', format='xport')
    if list(x.columns) != ['Aäöü', 'S']:
        fail('pandas read_sas names: %r' % list(x.columns))
    g = list(x[x.columns[0]])
    if not (math.isnan(g[0]) and g[1] == 2.5 and math.isnan(g[2]) and g[3] == 1.5):
        fail('pandas read_sas values: %r' % g)
    if [v.decode() if isinstance(v, bytes) else v for v in x['S']] != ['cr\rin', 'tab\there', 'plain', 'the last one']:
        fail('pandas read_sas texts: %r' % list(x['S']))
    # (formats.xpf, of 60-byte rows of blank-padded texts, is read by haven
    # below: pandas takes the blanks of its last 80 bytes for padding.)
except ImportError:
    pass
except Exception as e:  # noqa: BLE001
    fail('pandas read_sas refuses hx.xpt: %r' % e)
R = r'''
library(haven)
bad <- function(...) cat("BAD", ..., "\n")
d <- read_xpt("hx.xpt")
if (!identical(names(d), c("Aäöü", "S"))) bad("names", names(d))
if (!all(validUTF8(c(names(d), attr(d[[1]], "label"))))) bad("invalid UTF-8")
x <- d[[1]]
if (!(is.na(x[1]) && x[2] == 2.5 && is.na(x[3]) && x[4] == 1.5)) bad("values", x)
if (!identical(d$S, c("cr\rin", "tab\there", "plain", "the last one"))) bad("texts", d$S)
f <- read_xpt("formats.xpf")
if (!identical(trimws(f$START), c("1", ".a"))) bad("formats.xpf START", f$START)
if (!identical(trimws(f$LABEL), c("one", "missing a"))) bad("formats.xpf LABEL", f$LABEL)
library(foreign)
fx <- read.xport("hx.xpt")
if (!identical(fx$S, c("cr\rin", "tab\there", "plain", "the last one"))) bad("foreign texts", fx$S)
cat("R DONE\n")
'''
r = subprocess.run(['Rscript', '-e', R], capture_output=True, encoding='utf-8', errors='replace')
if 'R DONE' not in r.stdout or 'BAD' in r.stdout:
    fail('R haven/foreign: %s %s' % (r.stdout, r.stderr[-800:]))

# 4. numbers past the largest double, in a peer's file of each reader: "."
PAST = ['8.99e307', '1e+308', '9e307', '1.7e308', '1e400']
with open('past.csv', 'w') as f:
    f.write('x\n' + '\n'.join(PAST) + '\n')
with open('past.raw', 'w') as f:
    f.write('\n'.join(PAST) + '\n')
# the XML forms: files xmlsave writes with placeholders, the numbers put in
run('''set obs 5
gen double x = 11110 + _n
xmlsave pastbase
xmlsave pastxbase, doctype(excel)
''')
for base, name in (('pastbase.xml', 'past.xml'), ('pastxbase.xml', 'pastx.xml')):
    text = open(base).read()
    for i, v in enumerate(PAST, 1):
        text = re.sub(r'>%d(\.0*)?<' % (11110 + i), '>%s<' % v, text)
    open(name, 'w').write(text)
try:
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for i, v in enumerate(PAST[:4], 1):
        ws.cell(row=i, column=1, value=float(v))
    ws['B1'] = 2
    ws['B2'] = '=B1*2'    # a formula without a cached value
    wb.save('past.xlsx')
except ImportError:
    fail('openpyxl is not installed (scripts/setup.sh installs it)')
inline = '\n'.join(PAST)
out = run('''capture program drop past
program past
    args tag
    capture confirm numeric variable x
    local ok = _rc == 0 & _N >= 4
    if `ok' {
        count if x != .
        local ok = r(N) == 0
    }
    display "ROW `tag' " `ok'
    if !`ok' list
end
insheet using past.csv, clear
past insheet
infile double x using past.raw, clear
past infile
clear
input double x
%s
end
past input
xmluse past, clear
past xmluse
xmluse pastx, firstrow clear
past xmluse-excel
import excel past.xlsx, clear
rename A x
past import-excel
display "FORMULA " B[2]
clear
gen double x = .
set obs 1
scalar s1 = 1e308
display "EXPR " (8.99e307 == .) (1e308 == .) (scalar(s1) == .) (1.7e308 == .) (1e400 == .) (1.000b300000000X+3ff == .) (1.0010000000000X+3ff == .a) (-1e400 == .)
''' % inline)
korva_rows(out, ['insheet', 'infile', 'input', 'xmluse', 'xmluse-excel', 'import-excel'])
if not re.search(r'^FORMULA \.$', out, re.M):
    fail('a formula without a cached value is not missing:\n' + out)
if not re.search(r'^EXPR 11111111$', out, re.M):
    fail('literals past the largest double:\n' + out)
sys.exit(1 if failures else 0)
