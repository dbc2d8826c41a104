"""Reference values of the Kavu LA_* built-ins of the standard eigenvalue
problem (tests/scripts/kavu/lapack_eigen.inc): eigenvalue sets from
scipy.linalg.eigvals, sorted by real then imaginary part; balancing from
scipy.linalg.lapack.dgebal; the Hessenberg form and its orthogonal factor
from scipy.linalg.hessenberg. And of the Schur built-ins
(tests/scripts/kavu/lapack_schur.inc): Schur forms from scipy.linalg.schur
and their reordering by scipy.linalg.lapack.dtrsen / ztrsen with the
condition estimates. And of the selected symmetric eigenvalues
(tests/scripts/kavu/lapack_symeig.inc) from scipy.linalg.lapack.dsyevx /
zheevx by index and by value range. And of the generalized problem
(tests/scripts/kavu/lapack_general.inc): eigenvalue sets from
scipy.linalg.eigvals(A, B), the generalized Schur form from scipy.linalg.qz
and its reordering by scipy.linalg.lapack.dtgsen. And of the triangular
kernels (tests/scripts/kavu/lapack_kernels.inc): inverses of lower
triangles and L^-1 B by numpy.linalg.inv, Cholesky factors by
numpy.linalg.cholesky; and (tests/scripts/kavu/lapack_unitmult.inc) products
with unit matrices E(i,j) formed in full by numpy. Run with --check to compare with the kept files.

A Schur form is not determined by its matrix: the signs of its vectors, the
rotation inside a 2 x 2 block and the order of the blocks follow the last
bits of the arithmetic, and so differ between BLAS kernels and processors.
The check therefore takes a kept Schur form (and a kept generalized Schur
form) when it is one: orthogonal (unitary) vectors Z with Z T Z' = A, T
quasi-triangular in standard form, its blocks' eigenvalues those of A; and
computes the reorderings from the kept form. The Hessenberg form is
determined up to the signs of Q's columns after the first; those are taken
from the kept Q."""
import os
import sys

import numpy as np
from scipy import linalg
from scipy.linalg import lapack

sys.path.insert(0, os.path.dirname(__file__))
from _keep import checking, keep, kept_matrix  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "lapack_eigen.inc")
OUT_SCHUR = os.path.join(HERE, "..", "scripts", "kavu", "lapack_schur.inc")
OUT_SYM = os.path.join(HERE, "..", "scripts", "kavu", "lapack_symeig.inc")
OUT_GEN = os.path.join(HERE, "..", "scripts", "kavu", "lapack_general.inc")
OUT_KER = os.path.join(HERE, "..", "scripts", "kavu", "lapack_kernels.inc")
OUT_UNIT = os.path.join(HERE, "..", "scripts", "kavu", "lapack_unitmult.inc")
OUT_MOM = os.path.join(HERE, "..", "scripts", "kavu", "lapack_moments.inc")
OUT_SEM = os.path.join(HERE, "..", "unit", "kavu", "builtins", "lapack", "kla_sem_ref.inc")


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join(repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def kept(path, *names):
    """When checking, the kept matrices NAMES of path as arrays (None when
    one is missing); None when rewriting."""
    if not checking():
        return None
    found = [kept_matrix(path, n) for n in names]
    if any(m is None for m in found):
        return None
    return [np.array(m) for m in found]


def cplx(re, im):
    """The complex matrix of parts re and im, the signs of zeros kept."""
    z = np.empty(re.shape, dtype=complex)
    z.real, z.imag = re, im
    return z


def hessenberg_signs(h, q, kept_q):
    """H and Q with Q's columns signed as the kept Q's: Q D, D H D for a
    diagonal D of signs is the same reduction (Q's first column stays e1)."""
    if kept_q is None or kept_q[0].shape != q.shape:
        return h, q
    d = np.where(np.sum(kept_q[0] * q, axis=0) < 0, -1.0, 1.0)
    return d[:, None] * h * d[None, :], q * d


def blocks(t):
    """The diagonal blocks of a quasi-triangular t as (first row, size)."""
    out, i = [], 0
    while i < len(t):
        size = 2 if i + 1 < len(t) and t[i + 1, i] != 0 else 1
        out.append((i, size))
        i += size
    return out


def quasi_triangular(t, standard):
    """What keeps t from being quasi-triangular (nothing below the
    subdiagonal, no two adjacent subdiagonal entries), with 2 x 2 blocks in
    standard form (equal diagonal, off-diagonal entries of opposite signs)
    when standard is set."""
    n = len(t)
    if np.any(np.tril(t, -2) != 0):
        return ["entries below the subdiagonal"]
    if any(t[i + 1, i] != 0 and t[i + 2, i + 1] != 0 for i in range(n - 2)):
        return ["two adjacent subdiagonal entries"]
    scale = 1 + np.abs(t).max()
    if standard:
        for i, size in blocks(t):
            if size == 2 and not (abs(t[i, i] - t[i + 1, i + 1]) <= 1e-14 * scale and t[i, i + 1] * t[i + 1, i] < 0):
                return ["a 2 x 2 block at row %d not in standard form" % (i + 1)]
    return []


def same_set(w, want, tol=1e-12):
    w = np.asarray(w, dtype=complex)
    w = w[np.lexsort((w.imag, w.real))]
    got = np.column_stack([w.real, w.imag])
    return got.shape == want.shape and np.abs(got - want).max() <= tol * (1 + np.abs(want).max())


def factor_problems(a, parts, t, z, conj=False):
    """What keeps Z T Z' (Z T Z^H when conj) from being a for unitary Z."""
    out = []
    n = len(a)
    zh = z.conj().T if conj else z.T
    if t.shape != (n, n) or z.shape != (n, n):
        return ["matrices of the wrong shape"]
    if np.abs(zh @ z - np.eye(n)).max() > 1e-13 * n:
        out.append("Z is not %s" % ("unitary" if conj else "orthogonal"))
    if np.abs(z @ t @ zh - a).max() > 1e-12 * (1 + np.abs(a).max()):
        out.append("%s does not give A" % parts)
    return out


def schur_problems(a, t, z):
    """What keeps (T, Z) from being a real Schur form of a."""
    out = factor_problems(a, "Z T Z'", t, z) + quasi_triangular(t, True)
    if not out:
        w = []
        for i, size in blocks(t):
            w += list(np.linalg.eigvals(t[i:i + size, i:i + size]))
        if not same_set(w, eigset(a)):
            out.append("the eigenvalues of T's blocks are not A's")
    return out


def complex_schur_problems(c, t, z):
    """What keeps (T, Z) from being a complex Schur form of c."""
    out = factor_problems(c, "Z T Z^H", t, z, conj=True)
    if np.any(np.tril(t, -1) != 0):
        out.append("T is not upper triangular")
    if not out and not same_set(np.diag(t), eigset(c)):
        out.append("T's diagonal is not the eigenvalues of A")
    return out


def qz_problems(a, b, aa, bb, q, z):
    """What keeps (AA, BB, Q, Z) from being a generalized real Schur form of
    the pair (a, b): Q AA Z' = a, Q BB Z' = b, AA quasi-triangular, BB upper
    triangular and diagonal in AA's 2 x 2 blocks."""
    n = len(a)
    if any(m.shape != (n, n) for m in (aa, bb, q, z)):
        return ["matrices of the wrong shape"]
    out = []
    for m, name in ((q, "Q"), (z, "Z")):
        if np.abs(m.T @ m - np.eye(n)).max() > 1e-13 * n:
            out.append("%s is not orthogonal" % name)
    for m, orig, name in ((aa, a, "Q AA Z'"), (bb, b, "Q BB Z'")):
        if np.abs(q @ m @ z.T - orig).max() > 1e-12 * (1 + np.abs(orig).max()):
            out.append("%s does not give the pair" % name)
    out += quasi_triangular(aa, False)
    if np.any(np.tril(bb, -1) != 0):
        out.append("BB is not upper triangular")
    if not out:
        w = []
        for i, size in blocks(aa):
            if size == 2 and bb[i, i + 1] != 0:
                out.append("BB is not diagonal in AA's block at row %d" % (i + 1))
            w += list(linalg.eigvals(aa[i:i + size, i:i + size], bb[i:i + size, i:i + size]))
        if not out and not same_set(w, geigset(a, b)):
            out.append("the blocks' eigenvalues are not the pair's")
    return out


def standing_form(path, what, fresh, kept_form, problems):
    """The kept form when it is one (its problems empty), else the fresh one
    (whose lines then differ from the kept file's), the problems said."""
    if kept_form is None:
        return fresh
    found = problems(*kept_form)
    if not found:
        return kept_form
    print("%s: the kept %s is not one: %s" % (os.path.normpath(path), what, "; ".join(found)))
    return fresh


def kmat_rows(name, a, step=20):
    """A long matrix as several lines, a block of rows each."""
    a = np.atleast_2d(np.asarray(a, dtype=float))
    lines = kmat(name, a[:step])
    for r in range(step, a.shape[0], step):
        lines += kmat(name + "_", a[r:r + step]) + "kavu: %s = %s \\ %s_\n" % (name, name, name)
    return lines


def eigset(a):
    w = linalg.eigvals(a)
    w = w[np.lexsort((w.imag, w.real))]
    return np.column_stack([w.real, w.imag])


def main():
    out = []
    # A real matrix whose eigenvalues are two complex pairs.
    a4 = np.array([[1.75, -0.5, 0.0, 0.5], [-0.25, 0.0, 1.75, 1.25], [0.75, 0.0, 0.0, 1.5],
                   [0.0, 0.75, 0.75, -0.5]])
    out += [kmat("A4", a4), kmat("EV4", eigset(a4))]
    # Its Hessenberg form H = Q' A Q.
    h, q = linalg.hessenberg(a4, calc_q=True)
    h, q = hessenberg_signs(h, q, kept(OUT, "Q4"))
    out += [kmat("H4", h), kmat("Q4", q)]
    # Badly scaled, with an eigenvalue that permutation isolates.
    b4 = np.array([[1.0, 0.0, 0.0, 0.0], [2.0, 2.0, 100.0, 1e4], [3.0, 0.01, 3.0, 100.0],
                   [4.0, 1e-4, 0.01, 5.0]])
    bb, lo, hi, scale, info = lapack.dgebal(b4, scale=1, permute=1)
    out += [kmat("B4", b4), kmat("B4bal", bb), kmat("B4lohi", [lo + 1, hi + 1]), kmat("B4scale", scale)]
    out.append(kmat("EVB4", eigset(b4)))
    # A complex matrix.
    c3 = np.array([[1 + 2j, 0.5 - 1j, 2.0], [-1j, 3.0, 1 + 1j], [0.25, -2 + 0.5j, -1 - 1j]])
    out += [kmat("C3re", c3.real), kmat("C3im", c3.imag), kmat("EVC3", eigset(c3))]
    cb, lo, hi, cscale, info = lapack.zgebal(np.diag([1.0, 100.0, 1e4]) @ c3 @ np.diag([1.0, 0.01, 1e-4]),
                                             scale=1, permute=1)
    out += [kmat("C3balre", cb.real), kmat("C3balim", cb.imag), kmat("C3lohi", [lo + 1, hi + 1]),
            kmat("C3scale", cscale)]
    rc = keep(OUT, "".join(out), "scipy.linalg")
    rc |= keep(OUT_SCHUR, "".join(schur(a4, b4, c3)), "scipy.linalg")
    rc |= keep(OUT_SYM, "".join(symeig()), "scipy.linalg.lapack")
    rc |= keep(OUT_GEN, "".join(general(a4, c3)), "scipy.linalg")
    ker, unit = kernels()
    rc |= keep(OUT_KER, "".join(ker), "numpy.linalg")
    rc |= keep(OUT_UNIT, "".join(unit), "numpy")
    rc |= keep(OUT_MOM, "".join(moments()), "numpy")
    sys.exit(rc | keep(OUT_SEM, sem_blocks(), "numpy"))


def sem_blocks():
    """The SEM second-derivative blocks of a K = 3 fixture as C arrays
    (tests/unit/kavu/builtins/lapack/kla_sem_ref.inc): d2L/dS2 over every two vech pairs,
    and d2L/dth2's cross block from u = v A formed by numpy."""
    k, n = 3, 2.5
    a = np.array([[1.0, 0.5, -0.25], [0.2, 2.0, 0.4], [-0.3, 0.1, 1.5]])
    q = np.array([[0.5, 0.1, 0.0], [0.3, 1.0, -0.2], [0.1, 0.0, 2.0]])
    v = np.array([0.5, 0.0, -1.0])
    pairs = vech_pairs(k)
    ps = len(pairs)

    def ds2(f, qq):
        h = np.zeros((ps, ps))
        for p1, (i, j) in enumerate(pairs):
            for p2, (l, m) in enumerate(pairs):
                if p2 < p1 or i >= f:
                    continue
                c = -(a[l, i] * a[j, m] + (a[i, m] * a[l, j] if i < j else 0.0))
                if qq is not None:
                    c = -c - qq[m, i] * a[j, l] - qq[j, l] * a[m, i]
                    if i < j:
                        c -= a[i, l] * qq[m, j] + qq[i, l] * a[m, j]
                val = c * n * (0.5 if l == m else 1.0)
                h[p2, p1] = h[p1, p2] = val
        return h

    def dth2(f):
        u = v @ a
        h = np.zeros((k, ps))
        for p, (i, j) in enumerate(pairs):
            if i >= f:
                continue
            e = u[i] * a[:, j] + (u[j] * a[:, i] if i != j else 0.0)
            h[:, p] = -(e * n)
        return h

    def carr(name, x):
        return "static const double %s[] = {%s};\n" % (name, ", ".join(repr(float(t)) for t in np.ravel(x)))

    text = "// Written by tests/ref/kbi_lapack_ref.py (numpy); do not edit.\n"
    text += carr("sem_A", a) + carr("sem_Q", q) + carr("sem_v", v)
    text += carr("sem_dS2_f3", ds2(3, None)) + carr("sem_dS2_q_f3", ds2(3, q)) + carr("sem_dS2_f1", ds2(1, None))
    text += carr("sem_dth2_f3", dth2(3)) + carr("sem_dth2_f1", dth2(1))
    return text


def vech_pairs(p):
    return [(a, b) for a in range(p) for b in range(a, p)]


def cov_ms(x, m, w):
    z = x - m
    pairs = vech_pairs(x.shape[1])
    return np.array([[np.sum(w * z[:, i] * z[:, a] * z[:, b]) / np.sum(w) for a, b in pairs]
                     for i in range(x.shape[1])])


def cov_ss(x, m, s, w):
    z = x - m
    pairs = vech_pairs(x.shape[1])
    return np.array([[np.sum(w * z[:, c] * z[:, d] * z[:, f] * z[:, e]) / np.sum(w) - s[c, d] * s[f, e]
                      for f, e in pairs] for c, d in pairs])


def moments():
    x4 = np.array([[1.0, 2.0], [1.0, 4.0], [1.0, 2.0], [3.0, 2.0]])
    m4 = x4.mean(axis=0)
    s4 = np.cov(x4.T, bias=True)
    one = np.ones(4)
    out = [kmat("X4", x4), kmat("M4", m4), kmat("S4", s4), kmat("MS4", cov_ms(x4, m4, one)),
           kmat("SS4", cov_ss(x4, m4, s4, one))]
    rng = np.random.default_rng(116)
    x = rng.normal(size=(200, 3)) @ np.array([[1.0, 0.5, 0.0], [0.0, 1.0, 0.3], [0.0, 0.0, 2.0]]) + [1.0, -2.0, 0.5]
    w = rng.uniform(0.5, 2.0, size=200)
    m = np.average(x, axis=0, weights=w)
    s = np.cov(x.T, aweights=w, bias=True)
    out += [kmat_rows("X", x), kmat_rows("Wt", w.reshape(-1, 1)), kmat("M", m), kmat("S", s),
            kmat("MSw", cov_ms(x, m, w)), kmat("SSw", cov_ss(x, m, s, w)),
            kmat("MS1", cov_ms(x, x.mean(axis=0), np.ones(200))),
            kmat("SS1", cov_ss(x, x.mean(axis=0), np.cov(x.T, bias=True), np.ones(200))),
            kmat("M1", x.mean(axis=0)), kmat("S1", np.cov(x.T, bias=True))]
    return out


def kernels():
    l4 = np.array([[2.0, 0, 0, 0], [1.0, -3.0, 0, 0], [0.5, 2.0, 1.5, 0], [-1.0, 0.25, 4.0, 0.5]])
    up = np.triu(np.full((4, 4), 7.0), 1)
    b = np.array([[1.0, 2.0], [0.0, -1.0], [3.0, 0.5], [1.0, 1.0]])
    out = [kmat("L4", l4 + up), kmat("L4inv", np.linalg.inv(l4) + up), kmat("B42", b),
           kmat("X42", np.linalg.solve(l4, b))]
    u4 = np.tril(l4, -1) + np.eye(4)
    out += [kmat("U4", u4), kmat("U4inv", np.linalg.inv(u4))]
    lc = np.array([[1 + 1j, 0, 0], [2.0, 0.5 - 1j, 0], [1j, -1.0, 2.0]])
    bc = np.array([[1.0], [1j], [2 - 1j]])
    out += cmat("LC3", lc) + cmat("LC3inv", np.linalg.inv(lc)) + cmat("BC3", bc) + cmat("XC3", np.linalg.solve(lc, bc))
    rng = np.random.default_rng(90)
    x = np.round(rng.normal(size=(30, 4)) * 4) / 4
    y = np.round(rng.normal(size=(4, 3)) * 4) / 4
    x[3, 1] = 0.0

    def unit(n, m, i, j):
        e = np.zeros((n, m))
        e[i - 1, j - 1] = 1.0
        return e
    xy = x[:4, :]
    uo = [kmat("CX", x), kmat("CY", y), kmat("CXY", xy),
            kmat("CR21", x @ unit(4, 4, 2, 1) @ y), kmat("CS21", x @ (unit(4, 4, 2, 1) + unit(4, 4, 1, 2)) @ y),
            kmat("CI32", x @ unit(4, 5, 3, 2)), kmat("CIS32", x @ (unit(4, 4, 3, 2) + unit(4, 4, 2, 3))),
            kmat("IC23", unit(6, 30, 2, 3) @ x), kmat("ICS23", (unit(4, 4, 2, 3) + unit(4, 4, 3, 2)) @ xy)]
    s4 = np.array([[4.0, 2.0, 0.4, 1.0], [2.0, 3.0, 0.5, 0.0], [0.4, 0.5, 2.0, 0.3], [1.0, 0.0, 0.3, 5.0]])
    out += [kmat("S4", s4), kmat("S4chol", np.linalg.cholesky(s4))]
    return out, uo


def geigset(a, b):
    w = linalg.eigvals(a, b)
    w = w[np.lexsort((w.imag, w.real))]
    return np.column_stack([w.real, w.imag])


def general(a4, c3):
    u4 = np.array([[2.0, 0.5, -1.0, 0.25], [0.0, 1.5, 0.5, 1.0], [0.0, 0.0, 3.0, -0.5], [0.0, 0.0, 0.0, 1.0]])
    out = [kmat("A4", a4), kmat("U4", u4), kmat("EVG4", geigset(a4, u4))]
    aa, bb, q, z = standing_form(OUT_GEN, "generalized Schur form of (A4, U4)", linalg.qz(a4, u4, output="real"),
                                 kept(OUT_GEN, "AA4", "BB4", "QQ4", "ZZ4"),
                                 lambda aa, bb, q, z: qz_problems(a4, u4, aa, bb, q, z))
    out += [kmat("AA4", aa), kmat("BB4", bb), kmat("QQ4", q), kmat("ZZ4", z)]
    r = lapack.dtgsen([0, 0, 1, 1], aa, bb, q, z, ijob=1, lwork=64, liwork=16)
    assert r[-1] == 0
    out += [kmat("AS4", r[0]), kmat("BS4", r[1]), kmat("MPP4", [r[7], r[8], r[9]])]
    s5 = np.array([[4.0, 1.0, 0.5, 0.0, 0.25], [1.0, 3.0, -1.0, 0.5, 0.0], [0.5, -1.0, 2.0, 1.0, 0.5],
                   [0.0, 0.5, 1.0, 1.0, -0.5], [0.25, 0.0, 0.5, -0.5, 5.0]])
    d5 = np.diag([1.0, 2.0, 0.5, 4.0, 1.5])
    out += [kmat("S5", s5), kmat("D5", d5), kmat("EVS5", geigset(s5, d5))]
    u3 = np.array([[1 + 1j, 0.5, -1j], [0.0, 2.0, 1 - 1j], [0.0, 0.0, 0.5 + 0.5j]])
    out += cmat("C3", c3) + cmat("U3", u3) + [kmat("EVGC3", geigset(c3, u3))]
    return out


def symeig():
    s5 = np.array([[4.0, 1.0, 0.5, 0.0, 0.25], [1.0, 3.0, -1.0, 0.5, 0.0], [0.5, -1.0, 2.0, 1.0, 0.5],
                   [0.0, 0.5, 1.0, 1.0, -0.5], [0.25, 0.0, 0.5, -0.5, 5.0]])
    out = [kmat("S5", s5)]
    w, z, m, ifail, info = lapack.dsyevx(s5, compute_v=1, range="I", il=2, iu=4, lower=1)
    assert info == 0
    out.append(kmat("WI5", w[:m]))
    w, z, m, ifail, info = lapack.dsyevx(s5, compute_v=0, range="V", vl=1.0, vu=4.0)
    assert info == 0
    out += [kmat("WV5", w[:m]), kmat("MV5", m)]
    h3 = np.array([[2.0, 1 - 1j, 0.5j], [1 + 1j, 3.0, -1.0], [-0.5j, -1.0, 1.0]])
    out += cmat("H3", h3)
    w, z, m, ifail, info = lapack.zheevx(h3, compute_v=1, range="I", il=1, iu=2)
    assert info == 0
    out.append(kmat("WH3", w[:m]))
    return out


def cmat(name, a):
    return [kmat(name + "re", a.real), kmat(name + "im", a.imag)]


def schur(a4, b4, c3):
    out = [kmat("A4", a4), kmat("EV4", eigset(a4)), kmat("B4", b4), kmat("EVB4", eigset(b4))]
    out += cmat("C3", c3) + [kmat("EVC3", eigset(c3))]
    # The real Schur form of A4 and the pair at its end moved to the front.
    t, z = standing_form(OUT_SCHUR, "real Schur form of A4", linalg.schur(a4, output="real"),
                         kept(OUT_SCHUR, "T4", "Z4"), lambda t, z: schur_problems(a4, t, z))
    out += [kmat("T4", t), kmat("Z4", z)]
    ts, qs, wr, wi, m, s, sep, info = lapack.dtrsen([0, 0, 1, 1], t, z, job="B", lwork=16, liwork=8)
    assert info == 0
    out += [kmat("TS4", ts), kmat("QS4", qs), kmat("WS4", np.vstack([wr, wi])), kmat("MSS4", [m, s, sep])]
    # The complex Schur form of C3 and its last eigenvalue moved to the front.
    parts = kept(OUT_SCHUR, "TC3re", "TC3im", "ZC3re", "ZC3im")
    tc, zc = standing_form(OUT_SCHUR, "complex Schur form of C3", linalg.schur(c3, output="complex"),
                           parts and (cplx(parts[0], parts[1]), cplx(parts[2], parts[3])),
                           lambda t, z: complex_schur_problems(c3, t, z))
    out += cmat("TC3", tc) + cmat("ZC3", zc)
    ts, qs, w, m, s, sep, info = lapack.ztrsen([0, 0, 1], tc, zc, job="B", lwork=8)
    assert info == 0
    out += cmat("TSC3", ts) + cmat("QSC3", qs) + cmat("WSC3", w) + [kmat("MSSC3", [m, s, sep])]
    return out


if __name__ == "__main__":
    main()
