#!/usr/bin/python3
"""Independent values for bcal.do: the business days of the calendar
bcal.files/holidays.krbcal worked out rule by rule with Python's datetime,
and the business dates of the dates that bcal.do shows."""
import datetime

D = datetime.date
ORIGIN = D(1960, 1, 1).toordinal()


def num(t):
    return t.toordinal() - ORIGIN


def dow(t):                       # Sunday 0 .. Saturday 6
    return (t.weekday() + 1) % 7


start, end, centre = D(2000, 1, 3), D(2009, 12, 31), D(2000, 1, 3)
days = [start + datetime.timedelta(k) for k in range((end - start).days + 1)]
inrange = lambda t: start <= t <= end
omit = set()


def add(t, offsets=()):
    if inrange(t):
        omit.add(t)
    for o in offsets:
        u = t + datetime.timedelta(o)
        if inrange(u):
            omit.add(u)


def nth(year, month, k, wd):
    first = D(year, month, 1)
    nxt = D(year + (month == 12), month % 12 + 1, 1)
    last = nxt - datetime.timedelta(1)
    if k > 0:
        t = first + datetime.timedelta((wd - dow(first)) % 7 + 7 * (k - 1))
    else:
        t = last - datetime.timedelta((dow(last) - wd) % 7 + 7 * (-k - 1))
    return t if first <= t <= last else None


for y in range(2000, 2010):
    add(D(y, 12, 25), (-1, 1))
    for m in range(1, 13):
        t = nth(y, m, 5, 5)
        if t:
            add(t)
    add(nth(y, 5, -1, 1))
    for m in (3, 11):
        add(nth(y, m, 2, 2))
    if y % 4 == 0:
        add(D(y, 2, 29))
    if y >= 2005 and dow(D(y, 4, 1)) in (1, 5):
        add(D(y, 4, 1))
    add(D(y, 1, 1), (1,))
add(D(2003, 7, 14))
for t in days:
    if t.year == 2003 and dow(t) == 3:
        add(t)
    if t.year == 2004 and t.month == 1 and dow(t) == 4:
        add(t)

business = [t for t in days if dow(t) not in (0, 6) and t not in omit]
index = {t: k - business.index(centre) for k, t in enumerate(business)}
print("min_date_tb", index[business[0]], "max_date_tb", index[business[-1]],
      "n_omitted_oth", len([t for t in omit if dow(t) not in (0, 6)]),
      "business days", len(business))
for y in range(2000, 2010):
    print(y, len([t for t in days if t.year == y and dow(t) not in (0, 6) and t in omit]))
shown = [D(2000, 1, 3), D(2000, 1, 4), D(2000, 1, 7), D(2000, 1, 8), D(2000, 1, 10), D(2000, 2, 29),
         D(2001, 2, 28), D(2000, 3, 31), D(2000, 5, 29), D(2000, 3, 14), D(2000, 11, 14), D(2001, 12, 24),
         D(2001, 12, 25), D(2001, 12, 26), D(2001, 12, 27), D(2003, 7, 14), D(2003, 7, 16), D(2004, 1, 8),
         D(2005, 1, 6), D(2005, 4, 1), D(2007, 4, 2), D(2008, 1, 2), D(2009, 12, 31)]
for t in shown:
    print(t.strftime("%d%b%Y").lower(), index.get(t, "."))
