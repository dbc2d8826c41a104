#!/usr/bin/python3
# Reference values of the matrix densities for mat_expr_test.cpp: the
# Wishart, inverse-Wishart and multivariate normal log densities of the
# fixtures there, computed with mpmath at 50 digits (run by hand; the
# printed values are kept in the test).
import mpmath as mp

mp.mp.dps = 50

V2 = mp.matrix([[2, 0.5], [0.5, 1]])
X2 = mp.matrix([[1.5, 0.3], [0.3, 2]])
V3 = mp.matrix([[3, 1, 0.5], [1, 2, 0.2], [0.5, 0.2, 1]])
X3 = mp.matrix([[2, 0.4, 0.1], [0.4, 1.5, 0.3], [0.1, 0.3, 1.2]])


def lnmvgamma(n, a):
    return n * (n - 1) / mp.mpf(4) * mp.log(mp.pi) + mp.fsum(mp.loggamma(a + mp.mpf(1 - j) / 2) for j in range(1, n + 1))


def trace(m):
    return mp.fsum(m[i, i] for i in range(m.rows))


def lnwishart(df, V, X):
    n = V.rows
    df = mp.mpf(df)
    return (-(n * df / 2) * mp.log(2) - (df / 2) * mp.log(mp.det(V)) - lnmvgamma(n, df / 2)
            + ((df - n - 1) / 2) * mp.log(mp.det(X)) - trace(V ** -1 * X) / 2)


def lniwishart(df, V, X):
    n = V.rows
    df = mp.mpf(df)
    return ((df / 2) * mp.log(mp.det(V)) - (n * df / 2) * mp.log(2) - lnmvgamma(n, df / 2)
            - ((df + n + 1) / 2) * mp.log(mp.det(X)) - trace(V * X ** -1) / 2)


def lnmvnormal(mu, V, x):
    k = V.rows
    d = mp.matrix(x) - mp.matrix(mu)
    q = (d.T * V ** -1 * d)[0, 0]
    return -(k * mp.log(2 * mp.pi) + mp.log(mp.det(V)) + q) / 2


for label, v in [
    ("wishart2", lnwishart(5, V2, X2)),
    ("wishart3", lnwishart(7, V3, X3)),
    ("iwishart2", lniwishart(5, V2, X2)),
    ("iwishart3", lniwishart(7, V3, X3)),
    ("wishart_identity", lnwishart(2, mp.eye(2), mp.eye(2))),
    ("mvnormal2", lnmvnormal([1, 2], V2, [1.5, 1.2])),
    ("mvnormal3", lnmvnormal([0, 1, 2], V3, [0.5, 0.5, 2.5])),
]:
    print(label, mp.nstr(v, 20))
