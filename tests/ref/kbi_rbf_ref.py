"""Reference values of the radial basis built-ins (tests/scripts/kavu/
rbf.inc): the thin-plate kernel matrix of scipy's Rbf (r^2 log r, no
smoothing), its diagonal with a smoothing weight from the mean distance
over all ordered pairs, and Shepard's inverse-distance grid written out by
hand. Run with --check to compare with the kept file."""
import os
import sys

import numpy as np
from scipy.interpolate import Rbf

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "rbf.inc")


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join(repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def main():
    rng = np.random.default_rng(126)
    n = 7
    P = np.round(np.column_stack([rng.uniform(0, 4, n), rng.uniform(0, 3, n), rng.normal(size=n)]), 3)
    out = [kmat("P", P)]
    K = Rbf(P[:, 0], P[:, 1], P[:, 2], function="thin_plate").A
    out.append(kmat("K0", K))
    r = np.sqrt((P[:, None, 0] - P[None, :, 0]) ** 2 + (P[:, None, 1] - P[None, :, 1]) ** 2)
    alpha = r.sum() / n ** 2
    K1 = K.copy()
    np.fill_diagonal(K1, 0.5 * alpha ** 2)
    out.append(kmat("K1", K1))
    gx = np.array([0.0, 1.0, 2.5, P[2, 0]])
    gy = np.array([0.5, P[2, 1], 2.0])
    G = np.zeros((len(gy), len(gx)))
    for i, yv in enumerate(gy):
        for j, xv in enumerate(gx):
            d2 = (xv - P[:, 0]) ** 2 + (yv - P[:, 1]) ** 2
            hit = np.flatnonzero(d2 == 0)
            if hit.size:
                G[i, j] = P[hit[0], 2]
                continue
            w = d2 ** (-3 / 2)
            G[i, j] = (w * P[:, 2]).sum() / w.sum()
    out.append(kmat("gx", gx[:, None]))
    out.append(kmat("gy", gy[:, None]))
    out.append(kmat("G", G))
    return keep(OUT, "".join(out), "scipy and the grid in " + os.path.basename(__file__))


if __name__ == "__main__":
    sys.exit(main())
