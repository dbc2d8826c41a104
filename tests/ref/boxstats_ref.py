#!/usr/bin/python3
"""Reference quartiles and adjacent values for the box-plot statistics unit
test (tests/unit/graphics/legacy/boxstats_ref.inc). Unweighted quartiles are
numpy's averaged-inverted-cdf quantiles (R's type 2); weighted ones (weights
drawn so that no cumulated weight meets W p exactly) are the first value
whose cumulated weight passes W p, found with numpy.searchsorted. Adjacent
values are the outermost sorted values inside the 1.5 IQR fences.

    boxstats_ref.py            rewrite the kept values
    boxstats_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

INC = os.path.join(HERE, "..", "unit", "graphics", "legacy", "boxstats_ref.inc")


def summary(x, q):
    iqr = q[2] - q[0]
    lo_f, hi_f = q[0] - 1.5 * iqr, q[2] + 1.5 * iqr
    inside = x[(x >= lo_f) & (x <= hi_f)]
    return [inside.min(), q[0], q[1], q[2], inside.max()]


def fmt(v):
    return "{" + ", ".join(repr(float(a)) for a in v) + "}"


def build():
    rng = np.random.default_rng(20261228)
    lines = ["// Written by tests/ref/boxstats_ref.py: values, weights (empty: none), summary."]
    for case in range(24):
        n = int(rng.integers(2, 40))
        x = np.sort(np.round(rng.standard_t(3, n) * 10) / 4)   # ties and outliers
        if case % 2 == 0:
            q = np.quantile(x, [0.25, 0.5, 0.75], method="averaged_inverted_cdf")
            w = []
        else:
            w = rng.uniform(0.1, 3.0, n)
            cw = np.cumsum(w)
            q = [x[np.searchsorted(cw, cw[-1] * p, side="right")] for p in (0.25, 0.5, 0.75)]
        lines.append("{%s, %s, %s}," % (fmt(x), fmt(w), fmt(summary(x, q))))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(keep(INC, build(), "the reference quartiles"))
