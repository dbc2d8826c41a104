#!/usr/bin/env bash
# The numbers a version-7 bar chart, histogram and pie chart draw, read back
# from their SVG and set against numpy over the same data (written out with
# outsheet): weighted sums and means by group with a Total, bin heights per
# cell with weights, accumulate and a log scale, and the angle at which each
# slice of each pie begins and ends. The data hold missing values, weights
# of 0 and missing, and a by-group whose values are all 0.
source "$(dirname "$0")/lib/common.sh" "$1"
/usr/bin/python3 -c 'import numpy' 2> /dev/null || exit 77

cat > job.do <<'DO'
set obs 48
gen g = mod(_n, 3)
sort g, stable
gen v = mod(_n * 7, 11) - 3.5
gen u = mod(_n * 5, 9) / 4
gen double x = 1.5 + mod(_n * 13, 29) * 0.75
gen w = 1 + mod(_n, 4)
replace v = . in 5
replace u = . in 30
replace x = . in 13
replace w = 0 in 9
replace w = . in 40
gen c = cond(g == 2, 0, u + 1)
outsheet g v u x w c using data.csv, comma replace
graph7 v u [aw = w], bar by(g)
translate @Graph bar_sum.svg
graph7 v u [fw = w] if g != 1, bar by(g) means totals
translate @Graph bar_mean.svg
graph7 x [fw = w], histogram by(g) bin(4) totals freq
translate @Graph hist_total.svg
graph7 x [aw = w], histogram by(g) bin(5) accumulate percent
translate @Graph hist_accum.svg
graph7 x [fw = w], histogram bin(6) log
translate @Graph hist_log.svg
graph7 u c x [fw = w], pie by(g) totals
translate @Graph pie.svg
DO
"$korva" -q < job.do > out.txt 2>&1
check "job ran" test "$(grep -c '^r(' out.txt)" = 0

cat > ref.py <<'PY'
import collections, csv, re, sys
import numpy as np

rows = list(csv.DictReader(open('data.csv')))
col = lambda n: np.array([float(r[n]) if r[n] not in ('', '.') else np.nan for r in rows])
g, v, u, x, w, c = (col(n) for n in 'g v u x w c'.split())
usable = (w > 0) & ~np.isnan(w)
page = open

def boxes(name):
    s = open(name).read()
    r = re.findall(r'<rect x="([\d.]+)" y="([\d.]+)" width="([\d.]+)" height="([\d.]+)" style="fill:(?:url|#)', s)
    return [tuple(map(float, q)) for q in r][1:]          # the first is the page

def same_scale(drawn, want, what):
    # Heights in the SVG are the values times one scale (the page is drawn
    # to whole legacy units, hence the tolerance).
    drawn, want = np.asarray(drawn, float), np.asarray(want, float)
    assert len(drawn) == len(want), (what, len(drawn), len(want))
    k = drawn / want
    assert np.all(np.abs(k / np.median(k) - 1) < 4e-3), (what, k)

def bar_check(name, want):
    bars = [b for b in boxes(name) if b[1] > 150]       # the legend keys sit at the top
    ends = collections.Counter(round(e, 1) for b in bars for e in (b[1], b[1] + b[3]))
    base = ends.most_common(1)[0][0]
    signed = [-b[3] if abs(b[1] - base) < 0.2 else b[3] for b in bars]
    same_scale(signed, want, name)

def total(var, mask, means=False):
    ok = mask & ~np.isnan(var) & usable
    s, sw = np.sum(var[ok] * w[ok]), np.sum(w[ok])
    return (s / sw if sw else 0) if means else s

bar_check('bar_sum.svg', [total(var, g == k) for k in (0, 1, 2) for var in (v, u)])
m = g != 1
bar_check('bar_mean.svg', [total(var, m & (g == k), True) for k in (0, 2) for var in (v, u)] +
          [total(var, m, True) for var in (v, u)])

sample = ~np.isnan(x) & usable
lo, hi = x[sample].min(), x[sample].max()

def bins(mask, nb, log=False):
    ok = mask & sample
    t = np.log(x[ok]) if log else x[ok]
    a, b = (np.log(lo), np.log(hi)) if log else (lo, hi)
    m = nb / (b - a)
    return np.bincount(np.minimum(nb - 1, np.trunc(t * m - m * a).astype(int)), weights=w[ok], minlength=nb)

def hist_check(name, cells):
    drawn = [b[3] for b in boxes(name)]
    same_scale(drawn, np.concatenate([h[h > 0] for h in cells]), name)

hist_check('hist_total.svg', [bins(g == k, 4) for k in (0, 1, 2)] + [bins(g >= 0, 4)])
acc = [bins(g <= k, 5) for k in (0, 1, 2)]
hist_check('hist_accum.svg', [h / h.sum() * 100 for h in acc])
hist_check('hist_log.svg', [bins(g >= 0, 6, True) / bins(g >= 0, 6, True).sum()])

# Pie positions run 0..32767 clockwise from twelve o'clock; the devices
# draw whole degrees.
def slices(mask):
    ok = mask & usable
    sums = np.array([np.nansum(np.where(ok, var * w, np.nan)) for var in (u, c, x)])
    if not sums.sum() > 0:
        return []
    out, start = [], 0.0
    for i, sh in enumerate(sums / sums.sum()):
        end = 32767.0 if i == len(sums) - 1 else start + np.trunc(sh * 32767)
        deg = lambda p: int(np.floor((32767 - p) * 360 / 32767 + 90 + 0.5)) % 360
        out.append((deg(end), deg(start)))
        start = end
    return out

s = open('pie.svg').read()
drawn = []
for p in re.findall(r'<path d="M([\d.]+) ([\d.]+) L([\d.]+) ([\d.]+) A[\d. ]+ [01] [01] ([\d.]+) ([\d.]+) Z" style="stroke:none', s):
    cx, cy, sx, sy, ex, ey = map(float, p)
    ang = lambda px, py: int(round(np.degrees(np.arctan2(cy - py, px - cx)))) % 360
    drawn.append((ang(sx, sy), ang(ex, ey)))
want = slices(g == 0) + slices(g == 1) + slices(g == 2) + slices(g >= 0)
assert drawn == want, (drawn, want)
share = lambda var: np.nansum(np.where(usable, var * w, np.nan))
t = share(u) + share(c) + share(x)
nb = '\u00a0'
for var, name in ((u, 'u'), (c, 'c'), (x, 'x')):
    text = '>%s%3.0f%%%s%s</text>' % (nb, 100 * share(var) / t, nb, name)
    assert text.replace(' ', nb) in s, text
PY
check "bars, bins and slices agree with numpy" /usr/bin/python3 ref.py
exit $fail
