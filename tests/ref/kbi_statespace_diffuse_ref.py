"""Reference values of the diffuse start of the state-space filter built-ins
(tests/scripts/kavu/statespace_diffuse.inc): a local linear trend observed
with noise, started with both states diffuse, with only the slope diffuse
(so the first observation says nothing about it and the collapse waits for
the second), with the alternative determinant of method 1, and an augmented
start with no diffuse direction at all. The likelihoods come from the
augmented filter in covariance form written here (de Jong's diffuse
likelihood: the ordinary terms plus 0.5 s'S^-1 s - 0.5 log det S), and the
concentrated form from its sums. Run with --check to compare with the kept
file."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "statespace_diffuse.inc")
C0 = np.log(2 * np.pi)


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join(repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def augmented(T, Z, V, U, y, a1, A1, P1, cols, d, correct=True):
    """The augmented filter: state a1 with the directions A1 (m x (I - 1)) of
    the augmented columns 2..I; cols are the 0-based augmented columns of the
    d diffuse directions. An observation is informative when the largest
    entry of the diffuse block of its standardized cross products exceeds
    2^-32; after the d-th the filter collapses (state a - A_d S^-1 s,
    covariance P + A_d S^-1 A_d' unless correct is off). Returns the
    per-observation terms, sum log det F, the sum of squared standardized
    innovations, s, S and the collapse observation (None: none)."""
    n, k = y.shape
    a, A, P = a1.copy(), A1.copy(), P1.copy()
    I = 1 + A.shape[1]
    Q = np.zeros((I, I))
    terms, ldf, qf = np.zeros(n), 0.0, 0.0
    info, coll, s, S = 0, None, None, None
    for t in range(n):
        v = y[t] - Z @ a
        F = Z @ P @ Z.T + U
        Fi = np.linalg.inv(F)
        terms[t] = -0.5 * (k * C0 + np.linalg.slogdet(F)[1] + v @ Fi @ v)
        ldf += np.linalg.slogdet(F)[1]
        K = T @ P @ Z.T @ Fi
        a = T @ a + K @ v
        P = T @ P @ T.T + V - K @ F @ K.T
        if coll is not None:
            qf += v @ Fi @ v
            continue
        Vd = -Z @ A
        Ev = np.column_stack([v, Vd])
        E = Ev.T @ Fi @ Ev
        if np.abs(E[1:, 1:]).max() > 2.0 ** -32:
            info += 1
        Q += E
        A = T @ A + K @ Vd
        if info >= d:
            coll, qf = t + 1, Q[0, 0]
            if d > 0:
                s, S = Q[cols, 0], Q[np.ix_(cols, cols)]
                Ad = np.column_stack([np.zeros(len(a)), A])[:, cols]
                if correct:
                    a = a - Ad @ np.linalg.solve(S, s)
                    P = P + Ad @ np.linalg.solve(S, Ad.T)
    return terms, ldf, qf, s, S, coll


def diffuse(terms, s, S):
    return terms + (0.5 * s @ np.linalg.solve(S, s) - 0.5 * np.linalg.slogdet(S)[1]) / len(terms)


def concentrated(n, k, d, ldf, qf, s, S):
    N = k * n - d
    q = s @ np.linalg.solve(S, s) if d > 0 else 0.0
    sigma2 = (qf - q) / N
    ll = -0.5 * ldf - 0.5 * (n * k * C0 + N * np.log(sigma2) + N)
    if d > 0:
        ll -= 0.5 * np.linalg.slogdet(S)[1]
    return ll, sigma2


def main():
    rng = np.random.default_rng(11)
    n = 12
    y = np.round(np.cumsum(np.cumsum(rng.normal(size=n)) * 0.3 + rng.normal(size=n)), 3)[:, None]
    T = np.array([[1.0, 1.0], [0.0, 1.0]])
    Z = np.array([[1.0, 0.0]])
    V = np.diag([0.3, 0.1])
    U = np.array([[0.7]])
    out = [kmat("ty", y), kmat("tWV", np.linalg.cholesky(V))]
    # Both states diffuse: two informative observations.
    r = augmented(T, Z, V, U, y, np.zeros(2), np.eye(2), np.zeros((2, 2)), [1, 2], 2)
    L = np.linalg.cholesky(r[4])
    ll2, sigma2 = concentrated(n, 1, 2, r[1], r[2], r[3], r[4])
    out += [kmat("bothll", diffuse(r[0], r[3], r[4])[:, None]), kmat("bothcoll", [r[5]]), kmat("bothL", L),
            kmat("bothw", np.linalg.solve(L, r[3])[:, None]), kmat("bothll2", [ll2]), kmat("bothsigma2", [sigma2])]
    # The slope diffuse, the level known with variance 2 (its augmented
    # column zero): the first observation carries nothing on the slope.
    A1, P1 = np.array([[0.0, 0.0], [0.0, 1.0]]), np.diag([2.0, 0.0])
    r = augmented(T, Z, V, U, y, np.zeros(2), A1, P1, [2], 1)
    ll2, sigma2 = concentrated(n, 1, 1, r[1], r[2], r[3], r[4])
    out += [kmat("slopell", diffuse(r[0], r[3], r[4])[:, None]), kmat("slopecoll", [r[5]]),
            kmat("slopell2", [ll2]), kmat("slopesigma2", [sigma2])]
    # Method 1's alternative determinant, -0.5 log det(I + Phi E) with S at
    # state position 2 of E, the state left as it was at the collapse.
    phi = np.array([[1.5, 0.2], [0.3, 2.0]])
    r = augmented(T, Z, V, U, y, np.zeros(2), A1, P1, [2], 1, correct=False)
    E = np.zeros((2, 2))
    E[1, 1] = r[4][0, 0]
    alt = r[0] + (0.5 * r[3] @ np.linalg.solve(r[4], r[3]) - 0.5 * np.linalg.slogdet(np.eye(2) + phi @ E)[1]) / n
    out += [kmat("slopephi", phi), kmat("slopealt", alt[:, None])]
    # Two state columns but no diffuse direction: the ordinary filter of the
    # first column from a known start.
    P1c = np.diag([2.0, 1.0])
    r = augmented(T, Z, V, U, y, np.array([0.5, 0.1]), np.zeros((2, 1)), P1c, [], 0)
    ll2, sigma2 = concentrated(n, 1, 0, r[1], r[2], None, None)
    out += [kmat("nodll", r[0][:, None]), kmat("nodP1f", np.linalg.cholesky(P1c)), kmat("nodll2", [ll2]),
            kmat("nodsigma2", [sigma2])]
    # A second state that is never observed (T = I, Z = (1, 0)), diffuse and
    # so never identified: the terms of the first column alone.
    r = augmented(np.eye(2), Z, V, U, y, np.zeros(2), A1, np.diag([1.0, 0.0]), [2], 1)
    assert r[5] is None
    out.append(kmat("neverll", r[0][:, None]))
    return keep(OUT, "".join(out), "the augmented filter of " + os.path.basename(__file__))


if __name__ == "__main__":
    sys.exit(main())
