"""Reference values of the Kavu cross products (tests/scripts/kavu/
cross.inc): weighted X'X and X'Z with constant columns over the rows
without missing values, formed with numpy. Run with --check to compare
with the kept file."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "cross.inc")


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join("." if np.isnan(x) else repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def main():
    rng = np.random.default_rng(84)
    n = 15
    X = rng.normal(size=(n, 3)).round(3)
    Z = rng.normal(size=(n, 2)).round(3)
    w = rng.uniform(0.5, 3, size=(n, 1)).round(2)
    X[2, 1] = np.nan
    Z[5, 0] = np.nan
    w[9, 0] = np.nan
    out = [kmat("X", X), kmat("Z", Z), kmat("w", w)]
    okx = ~np.isnan(X).any(axis=1)
    okz = ~np.isnan(Z).any(axis=1)
    okw = ~np.isnan(w[:, 0])
    one = np.ones((n, 1))
    # X'X over X's complete rows.
    A = X[okx]
    out.append(kmat("XX", A.T @ A))
    # (X, 1)'W(X, 1) over rows complete in X and w.
    s = okx & okw
    Xc = np.hstack([X, one])[s]
    out.append(kmat("XWX1", Xc.T @ (w[s] * Xc)))
    # (X, 1)'W Z over rows complete in X, Z and w.
    s = okx & okz & okw
    out.append(kmat("XWZ1", np.hstack([X, one])[s].T @ (w[s] * Z[s])))
    # X'(Z, 1) with the 1 x 1 weight 2.5.
    s = okx & okz
    out.append(kmat("XZ1s", 2.5 * X[s].T @ np.hstack([Z, one])[s]))
    # Deviations with constants: (X - xm, Cx)'W(Z - zm, Cz) with the
    # constants' deviations 1 - xm[k] and 1 - zm[l].
    xm = np.array([0.1, -0.2, 0.3, 0.25])
    zm = np.array([-0.5, 0.4, 0.75])
    out.append(kmat("xm", xm))
    out.append(kmat("zm", zm))
    s = okx & okz & okw
    D = np.hstack([X[s] - xm[:3], np.full((s.sum(), 1), 1 - xm[3])])
    E = np.hstack([Z[s] - zm[:2], np.full((s.sum(), 1), 1 - zm[2])])
    out.append(kmat("DWE", D.T @ (w[s] * E)))
    s = okx & okw
    D = np.hstack([X[s] - xm[:3], np.full((s.sum(), 1), 1 - xm[3])])
    out.append(kmat("DWD", D.T @ (w[s] * D)))
    # Panels: rows 1-4, 5-11 and 12-15 of X, weighted, with Z as Y.
    info = [(1, 4), (5, 11), (12, 15)]
    Xf, Zf = np.nan_to_num(X, nan=0.0), np.nan_to_num(Z, nan=0.0)
    v = np.nan_to_num(w[:, 0], nan=0.0)
    out.append(kmat("Pinfo", np.array(info)))
    Xp = np.vstack([X[:2], X[3:]])  # X without its row holding a missing value
    out.append(kmat("Xp", Xp))
    Zp = np.vstack([Z[:2], Z[3:]])
    Zp[4, 0] = 0.5  # no missing value in Y
    out.append(kmat("Zp", Zp))
    vp = np.concatenate([v[:2], v[3:]])
    vp[8] = 1.5
    out.append(kmat("vp", vp.reshape(-1, 1)))
    info = [(1, 4), (5, 10), (11, 14)]
    out[-4] = kmat("Pinfo", np.array(info))
    ps, pc, pm = [], [], []
    iu = np.triu_indices(3)
    for f, l in info:
        a, b, u = Xp[f - 1:l], Zp[f - 1:l], vp[f - 1:l]
        ps.append((u[:, None] * a).sum(axis=0))
        pc.append((a.T @ (u[:, None] * a))[iu])
        pm.append(a.T @ (u[:, None] * b))
    out.append(kmat("Psum", np.array(ps)))
    out.append(kmat("Pcross", np.array(pc)))
    out.append(kmat("Pmult", np.vstack(pm)))
    return keep(OUT, "".join(out), "numpy")


if __name__ == "__main__":
    sys.exit(main())
