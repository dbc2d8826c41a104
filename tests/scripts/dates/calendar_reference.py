#!/usr/bin/python3
"""Independent values for calendar.do: the day numbers and period numbers
of the tables there, computed with Python's proleptic Gregorian calendar
(datetime) from 01jan1960 = 0. Prints one line per table row in the same
layout as the do-file's display lines; compare with calendar.log."""
import datetime

ORIGIN = datetime.date(1960, 1, 1).toordinal()
MISSING = "."


def date_of(d):
    try:
        return datetime.date.fromordinal(d + ORIGIN)
    except (ValueError, OverflowError):
        return None


def row(d):
    t = date_of(d)
    if t is None or t.year < 100:
        return "%9d %9d" % (d, d) + " ." * 12
    doy = t.timetuple().tm_yday
    week = min((doy - 1) // 7, 51) + 1
    dow = (t.weekday() + 1) % 7          # Sunday 0
    q = (t.month - 1) // 3 + 1
    h = 1 if t.month <= 6 else 2
    vals = [t.day, t.month, t.year, dow, doy, week, q, h,
            (t.year - 1960) * 52 + week - 1, (t.year - 1960) * 12 + t.month - 1,
            (t.year - 1960) * 4 + q - 1, (t.year - 1960) * 2 + h - 1]
    text = t.strftime("%d") + t.strftime("%b").lower() + "%04d" % t.year
    return "%9d %s " % (d, text) + " ".join(str(v) for v in vals)


def td(d):
    t = date_of(d)
    return t.strftime("%d") + t.strftime("%b").lower() + "%04d" % t.year


def first_of(year, month):
    return datetime.date(year, month, 1).toordinal() - ORIGIN


def period_row(p):
    dofy = first_of(1960 + p, 1)
    dofh = first_of(1960 + p // 2, 1 + 6 * (p % 2))
    dofq = first_of(1960 + p // 4, 1 + 3 * (p % 4))
    dofm = first_of(1960 + p // 12, 1 + p % 12)
    dofw = first_of(1960 + p // 52, 1) + 7 * (p % 52)
    return "%6d " % p + " ".join(td(x) for x in (dofy, dofh, dofq, dofm, dofw))


for d in (-679350, -679349, -679351, -21915, -36525, -1, 0, 1, 59, 60, 365, 366,
          14669, 14670, 14967, 14966, 14974, 14975, 2936549, -94):
    print(row(d))
for p in (-1, 0, 1, 81, 163, 490, 2131, -13, -52):
    print(period_row(p))
print("mdy(2,29,y):", [first_of(y, 2) + 28 for y in (2000, 2400, 2004)])
print("mdy(12,31,1959), mdy(1,1,100), mdy(12,31,9999):",
      datetime.date(1959, 12, 31).toordinal() - ORIGIN, first_of(100, 1),
      datetime.date(9999, 12, 31).toordinal() - ORIGIN)
print("mdy(2,3,2000):", datetime.date(2000, 2, 3).toordinal() - ORIGIN)
print("dofy(9999), dofm(96479):", first_of(9999, 1), first_of(9999, 12))
print("yw(1000,1), yw(9999,52), yq(1999,1):", (1000 - 1960) * 52, (9999 - 1960) * 52 + 51, (1999 - 1960) * 4)
