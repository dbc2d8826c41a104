#!/usr/bin/python3
"""Reference values of the vendor database's period numbers as date values
and back, for tests/unit/data/haver/haver_test.cpp, computed with Python's
datetime: daily dates count days from 01jan1960, monthly and quarterly
dates count months and quarters from 1960, yearly dates are the year.

    haver_periods_ref.py            rewrite the kept values
    haver_periods_ref.py --check    exit 1 when the kept values differ
"""
import datetime
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "data", "haver", "haver_periods_ref.inc")
EPOCH = datetime.date(1960, 1, 1)


def day(y, m, d):
    return (datetime.date(y, m, d) - EPOCH).days


def month(y, m):
    return (y - 1960) * 12 + m - 1


def quarter(y, q):
    return (y - 1960) * 4 + q - 1


def generate():
    # (period number, frequency code, date value)
    values = [
        (120, 10, 2020), (-5, 10, 1895),
        (1201, 30, quarter(2020, 1)), (1203, 30, quarter(2020, 3)), (1204, 30, quarter(2020, 4)),
        (552, 30, quarter(1955, 2)),
        (12011, 40, month(2020, 11)), (5501, 40, month(1955, 1)),
        (1200131, 60, day(2020, 1, 31)), (1200229, 51, day(2020, 2, 29)), (991231, 55, day(1999, 12, 31)),
        (1200131, 20, 0), (1203, 0, 0),
    ]
    # (frequency code, date value, period number)
    periods = [
        (10, 2020, 120), (10, 1955, 55),
        (30, quarter(2020, 3), 1203), (30, quarter(1955, 2), 552), (30, quarter(1900, 4), 4),
        (40, month(2020, 11), 12011), (40, month(1901, 2), 102),
        (60, day(2020, 1, 31), 1200131), (57, day(2000, 3, 5), 1000305),
    ]
    # (period number, from code, to code, date value)
    converted = [
        (1200131, 60, 30, quarter(2020, 1)), (12011, 40, 10, 2020), (1200131, 55, 40, month(2020, 1)),
        (1203, 30, 10, 2020), (1203, 30, 30, quarter(2020, 3)), (1200630, 60, 10, 2020),
        (12011, 40, 30, quarter(2020, 4)), (1203, 30, 60, quarter(2020, 3)), (12011, 40, 55, month(2020, 11)),
        (120, 10, 30, 2020),
    ]
    lines = ["// Written by tests/ref/haver_periods_ref.py; do not edit.",
             "struct haver_value_case { int32_t period, code; double value; };",
             "static const haver_value_case haver_value_cases[] = {"]
    lines += ["    {%d, %d, %d.0}," % c for c in values]
    lines += ["};", "struct haver_period_case { int32_t code; double value; int32_t period; };",
              "static const haver_period_case haver_period_cases[] = {"]
    lines += ["    {%d, %d.0, %d}," % c for c in periods]
    lines += ["};", "struct haver_as_case { int32_t period, from, to; double value; };",
              "static const haver_as_case haver_as_cases[] = {"]
    lines += ["    {%d, %d, %d, %d.0}," % c for c in converted]
    lines.append("};")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(keep(OUT, generate(), "Python's datetime"))
