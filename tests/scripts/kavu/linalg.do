* Kavu decompositions, solvers and densities over LAPACK, Wishart draws,
* series, fractional differencing, Toeplitz prediction and quadrature nodes;
* reference values from numpy, scipy and mpmath (linalg.inc, made by
* tests/ref/kbi_linalg_ref.py).
quietly include linalg.inc
kavu
/* Cholesky: the upper triangle is not read; failures are marked */
A = (4, 2 \ 2, 3)
_cholesky(A)
A
A = (4, 99 \ 2, 3)
_cholesky(A)
A
A = (1, 2 \ 2, 1)
_cholesky(A)
A
A = (4, . \ 2, 3)
_cholesky(A)
A
A = (4, 2i \ -2i, 5)
_cholesky(A)
A
A = J(0, 0, 1)
_cholesky(A)
rows(A), cols(A)
A = (1, 2, 3 \ 4, 5, 6)
_cholesky(A)
A = ("a", "b" \ "c", "d")
_cholesky(A)
/* LU solve: reference solution, singular pivot, tolerances, types */
A = LA
B = LB
_lusolve_la(A, B)
rowmaxabs(colmaxabs(B - LX)) < 1e-13, rows(A), cols(A)
A = CA
B = CB
_lusolve_la(A, B)
rowmaxabs(colmaxabs(B - CX)) < 1e-13
A = (1, 2, 3 \ 4, 5, 6 \ 7, 8, 9)
B = (1 \ 2 \ 3)
_lusolve_la(A, B)
B'
rows(A), cols(A)
A = (1e-14, 0 \ 0, 1)
B = (1 \ 1)
_lusolve_la(A, B)
A = (1e-4, 0 \ 0, 1)
B = (1 \ 1)
_lusolve_la(A, B, -1e-3)
A = (1e-4, 0 \ 0, 1)
B = (1 \ 1)
_lusolve_la(A, B, 0)
B'
A = (4, 1 \ 2, 3)
B = (1 \ .)
_lusolve_la(A, B)
B'
A = (4, 1 \ 2, 3)
B = (1 \ 2i)
_lusolve_la(A, B)
B = (1 \ 2 \ 3)
_lusolve_la(A, B)
_lusolve_la(A, A)
/* LU inverse: block flag, singular, missing */
A = LA
d = .
_luinv_la(A, d)
rowmaxabs(colmaxabs(A - LI)) < 1e-13, d
A = CA
_luinv_la(A, d)
rowmaxabs(colmaxabs(A - CI)) < 1e-13
A = I(100) :* 2
_luinv_la(A, d)
d, A[1, 1], A[100, 100]
A = I(10) :* 2
_luinv_la(A, d)
d
A = J(0, 0, 1)
d = 5
_luinv_la(A, d)
d
A = (1, 2 \ 2, 4)
_luinv_la(A, d, 0)
A
A = (1, . \ 2, 4)
_luinv_la(A, d)
A
_luinv_la(A, A)
/* packed factors and pivots */
A = (1, 2, 3, 4, 5 \ 2, 3, 4, 5, 1 \ 9, 1, 2, 3, 3)
p = "x"
q = .
_lud2_la(A, p, q)
A
p', q
A = (1, . \ 2, 3)
_lud2_la(A, p, q)
A
p
_lud2_la(A, A, q)
/* symmetric eigensystems */
A = (2, 1 \ 1, 2)
X = .
L = .
_symeigen_la(1, A, X, L)
L
X
rows(A), cols(A)
A = SA
_symeigen_la(1, A, X, L)
rowmaxabs(L - SL) < 1e-13, rowmaxabs(colmaxabs(SA * X - X :* L)) < 1e-12, rowmaxabs(colmaxabs(X' * X - I(4))) < 1e-13
A = HA
_symeigen_la(1, A, X, L)
eltype(L), eltype(X)
rowmaxabs(L - HL) < 1e-13, rowmaxabs(colmaxabs(HA * X - X :* L)) < 1e-12
A = (2, . \ 1, 2)
_symeigen_la(1, A, X, L)
L
X
A = (2, 1 \ 1, 2)
X = "kept"
_symeigen_la(0, A, X, L)
X
L
_symeigen_la(1, A, X, A)
/* general eigensystems: pairs, order, sides, rcond, the scaled pair */
A = (0, -1 \ 1, 0)
X = .
L = .
r = 0
_eigen_la(1, A, X, L, r, 0)
L
X
A = (3, 0, 0 \ 0, 1, 0 \ 0, 0, 2)
_eigen_la(1, A, X, L, r, 0)
L
X
B = (1, 2, 0 \ -2, 1, 1 \ 0, 3, 4)
A = B
r = 1
_eigen_la(2, A, X, L, r, 0)
rows(L), cols(L), rows(r), cols(r), rowmaxabs(colmaxabs(X * B - L :* X)) < 1e-13
A = B
r = 0
_eigen_la(1, A, X, L, r, 1)
rowmaxabs(colmaxabs(B * X - X :* L)) < 1e-13
A = (1, 0 \ 0, 2)
r = 1
_eigen_la(0, A, X, L, r, 0)
r
A = (0, -1 \ 1, 0) :* 1e-20
r = 0
_eigen_la(1, A, X, L, r, 0)
L :* 1e20
rowmaxabs(colmaxabs((0, -1 \ 1, 0) * X - X :* (L :* 1e20))) < 1e-13
A = (2, 1i \ 3, 4)
_eigen_la(1, A, X, L, r, 0)
rowmaxabs(colmaxabs((2, 1i \ 3, 4) * X - X :* L)) < 1e-13
A = J(0, 0, 1)
_eigen_la(1, A, X, L, r, 0)
rows(L), cols(L), rows(X), cols(X)
A = (1, . \ 2, 3)
r = 1
_eigen_la(2, A, X, L, r, 0)
L
X
r
A = (1, 2 \ 3, 4)
r = 0
_eigen_la(1, A, X, X, r, 0)
/* singular values: Golub-Reinsch, generalized inverse, LAPACK */
ginvr(I(2))
ginvr((1, 2 \ 2, 4)) :* 25
ginvr((1, 0 \ 0, .4))
_ginvEditVal = .5
ginvr((1, 0 \ 0, .4))
_ginvEditVal = "unused"
ginvr((1, 0 \ 0, .4))
ginvr((1, 2))
ginvr((1, . \ 2, 3))
rows(ginvr(J(0, 0, 1))), cols(ginvr(J(0, 0, 1)))
B = (1, 2 \ 3, 4 \ 5, 7)
A = B
s = .
V = .
_svd_2(A, s, V)
rows(s), cols(s), s[1] >= 0, s[2] >= 0
rowmaxabs(colmaxabs((A :* s) * V' - B)) < 1e-13, rowmaxabs(colmaxabs(A' * A - I(2))) < 1e-13, rowmaxabs(colmaxabs(V' * V - I(2))) < 1e-13
rowmaxabs(rowminmax(s) - SVB) < 1e-13
_svd_2(A, A, V)
_svd_2((1, 2, 3), s, V)
SV35 = (1, 2, 3, 4, 5 \ 2, 1, 0, 1, 2 \ 9, 1, 2, 3, 3)
A = SV35
_svd_la(A, s)
rows(s), cols(s), rows(A), cols(A), rowmaxabs(colmaxabs(s - SVS)) < 1e-13
A = SV35
Vt = .
_svd_la(A, s, Vt)
A = SV35'
_svd_la(A, s, Vt)
rows(A), cols(A), rows(Vt), cols(Vt), rowmaxabs(colmaxabs((A :* s') * Vt - SV35')) < 1e-13
A = SV35
U = .
_svd_la(A, U, s, Vt)
rows(U), cols(U), rows(Vt), rowmaxabs(colmaxabs((U :* s') * Vt[1..3, .] - SV35)) < 1e-13, rowmaxabs(colmaxabs(Vt * Vt' - I(5))) < 1e-13
A = (1, 2i \ 3, 4 \ 1i, 1)
_svd_la(A, U, s, Vt)
eltype(s), eltype(U)
rowmaxabs(colmaxabs((U[., 1..2] :* s') * Vt - (1, 2i \ 3, 4 \ 1i, 1))) < 1e-13
A = (1, . \ 2, 3)
_svd_la(A, U, s, Vt)
s, U, Vt
A = (1, . \ 2, 3)
_svd_la(A, s, Vt)
A, Vt
_svd_la(A, A)
_svd_la(A, s, A)
_svd_la(A)
/* Householder QR with column pivoting, Q's columns, products with Q */
Q0 = (1, 2, 3 \ 4, 5, 6 \ 7, 8, 10 \ 1, 0, 1 \ 2, 2, 2)
A = Q0
tau = .
p = .
_hqrdp_la(A, tau, p)
rowmaxabs(colmaxabs(rowminmax(p) - (1, 3))), rows(tau), cols(tau), sum(p)
A = Q0
p = (1, 0, 0)
_hqrdp_la(A, tau, p)
p[1]
H = A
_hqrdq1(H, tau)
rows(H), cols(H), rowmaxabs(colmaxabs(H' * H - I(3))) < 1e-14
R = A[1..3, .]
R[2, 1] = 0
R[3, 1] = 0
R[3, 2] = 0
rowmaxabs(colmaxabs(H * R - Q0[., p])) < 1e-13
X = (1, 2 \ 3, 4 \ 5, 6 \ 7, 8 \ 9, 1)
_hqrdmult(A, tau, X, 1)
_hqrdmult(A, tau, X, 0)
rowmaxabs(colmaxabs(X - (1, 2 \ 3, 4 \ 5, 6 \ 7, 8 \ 9, 1))) < 1e-13
_hqrdmult(A, tau, (1i \ 2 \ 3 \ 4 \ 5), 1)
_hqrdmult(A, tau, (1 \ 2), 1)
E = J(5, 0, 0)
_hqrdmult(A, tau, E, 0)
rows(E), cols(E)
_hqrdmult(A, (0.5), (1 \ 2 \ 3 \ 4 \ 5), 0)
H = A
_hqrdq1(H, tau[1..2])
C = (1, 2i \ 3, 4 \ 1i, 1 \ 2, 2)
A = C
p = .
_hqrdp_la(A, tau, p)
H = A
_hqrdq1(H, tau)
eltype(tau)
rowmaxabs(colmaxabs(H' * H - I(2))) < 1e-14
A = Q0
p = (1, 2, 0)
_hqrdp_la(A, tau, p)
A == Q0
A = (1, 2, 3 \ 4, 5, 6)
p = .
_hqrdp_la(A, tau, p)
A = (1, ., 3 \ 4, 5, 6 \ 1, 1, 1)
p = .
_hqrdp_la(A, tau, p)
A, tau', p'
_hqrdp_la(A, A, p)
/* normal and Wishart log densities */
lnmvnormalden(0, 1, 0)
rowmaxabs(lnmvnormalden((1, 2), (2, 9 \ .5, 1), (.3 \ 1.1)) - lnmvn2) < 1e-14
lnmvnormalden((1, 2), (1, 2 \ 2, 1), (0, 0)), lnmvnormalden((1, 2), (1, 0 \ 0, 1), (0, 1e308))
rows(lnmvnormalden(J(1, 0, 0), J(0, 0, 0), J(0, 1, 0))), cols(lnmvnormalden(J(1, 0, 0), J(0, 0, 0), J(0, 1, 0)))
lnmvnormalden(("a", "b"), I(2), (0, 0))
lnmvnormalden((0, 0), I(2), (&A, &A))
lnmvnormalden((0, 0), I(3), (0, 0))
lnmvnormalden((0, 0 \ 0, 0), I(2), (0, 0))
rowmaxabs(lnwishartden(7, 1, 2.5) - chi2) < 1e-14
rowmaxabs(lnwishartden(5.5, WV, WX) - lnw3) < 1e-12, rowmaxabs(lniwishartden(5.5, WV, WX) - lniw3) < 1e-12
WI = WV
_luinv_la(WI, d)
XI = WX
_luinv_la(XI, d)
rowmaxabs(lniwishartden(5.5, WV, WX) - (lnwishartden(5.5, WI, XI) - 4 * WXLD)) < 1e-11
lnwishartden(2, I(3), I(3)), lnwishartden(2.001, I(3), I(3)) < 0, lnwishartden(5, (1, 2 \ 2, 1), I(2)), lnwishartden(5, I(2), (1, . \ 0, 1))
rows(lnwishartden(3, J(0, 0, 1), J(0, 0, 1)))
lnwishartden(3, I(2), I(3))
lnwishartden((3, 3), I(2), I(2))
/* Toeplitz prediction */
_toeplitzscale_u(0, (4), (1, 2 \ 3, 4 \ 5, 6))
_toeplitzscale_u(1, (4), (1, 2 \ 3, 4 \ 5, 6))
rho = .5
g = (1 \ .5 \ .25 \ .125) :/ (1 - rho^2)
_toeplitzscale_u(0, g, (1 \ 2 \ 4 \ 3))
v = .
ld = 0
rowmaxabs(colmaxabs(_toeplitzscale_u(0, TG, TY) - TE)) < 1e-13
R = _toeplitzscale_u(0, TG, TY, v, ld)
rowmaxabs(colmaxabs(v - TV)) < 1e-13, rowmaxabs(ld - TLD) < 1e-13, rowmaxabs(colmaxabs(R - TEU)) < 1e-13
_toeplitzscale_u(0, (1 \ 1), (1 \ 2))
_toeplitzscale_u(0, (-1 \ 0), (1 \ 2))
_toeplitzscale_u(0, (0), (1))
ld = 0
_toeplitzscale_u(0, (-1 \ 0), (1 \ 2), v, ld)
ld
_toeplitzscale_u(0, (1), (1 \ .))
rows(_toeplitzscale_u(0, (1), J(0, 2, 0))), cols(_toeplitzscale_u(0, (1), J(0, 2, 0)))
/* Chebyshev and hypergeometric series */
chebyeval((2, 0, 1), -1, 1, 0), chebyeval((2, 0, 1), -1, 1, 1), chebyeval((2, 0, 1), -1, 1, 1.5)
rowmaxabs(chebyeval(CC, -2, 3, CXS) - CY) < 1e-14
chebyeval((2, 0, 1), 1, 1, (0, 1)), chebyeval((2, ., 1), -1, 1, 0)
chebyeval((2, 0, 1), -1, 1, J(0, 1, 0))
F = .
_hypergeometricseries_u((3, 1), 0.5, 2, HZ, F)
rowmaxabs(colmaxabs(F - HF)) < 1e-9
F[., 1]'
_hypergeometricseries_u((0, 0), 0.5, 2, (0.2 + 0.4i), F)
rowmaxabs(F - HFC) < 1e-9
_hypergeometricseries_u((3, 1), 0.5, 2, HZ, F, 1)
_hypergeometricseries_u((3, 1), 0.5, 2, HZ, F, 0)
_hypergeometricseries_u((3, 1), 0.5, 2, HZ, F, 1e-10, 0.4)
_hypergeometricseries_u((3, 1), 0.5, 2, (0.99, 0.98), F, 1e-10, 3)
F
_hypergeometricseries_u((1, 1), 2, 1, (0.5), F)
F
/* fractional differencing and ARFIMA autocovariances */
fracdiff((1, 1, 1)', 0.5)
rowmaxabs(colmaxabs(fracdiff(FX, 0.3) - FY)) < 1e-14
fracdiff((1, ., 1, 1)', 0.5)'
fracdiff((1, ., 1)', 0)'
rows(fracdiff(J(0, 1, 0), 0.5)), cols(fracdiff(J(0, 1, 0), 0.5))
fracdiff((1, 1, 1)', 1)
fracdiff((1, 1, 1)', -1)
fracdiff((1, 1, 1)', .)
fracdiff((1, 1, 1), .5)
arfimaacf_u(3, J(1, 0, 1i), 1i, J(0, 0, 1i), (1, 2, 3, 4, 5), J(1, 0, 1i), 0)'
arfimaacf_u(3, J(1, 0, 1i), 0i, J(0, 0, 1i), (1, 2, 3, 4, 5), J(1, 0, 1i), 2)'
arfimaacf_u(4, J(1, 0, 1i), 0i, J(0, 0, 1i), (1, 2, 3, 4, 5), J(1, 0, 1i), 2)
/* Gauss quadrature nodes */
_gauss_legendre_nodes(2.9)
_gauss_hermite_nodes(1)
rowmaxabs(colmaxabs(_gauss_legendre_nodes(6) - QLEG)) < 1e-10, rowmaxabs(colmaxabs(_gauss_hermite_nodes(5) - QHER)) < 1e-12
rowmaxabs(colmaxabs((_gauss_laguerre_nodes(5, 1.5) - QLAG) :/ QLAG)) < 1e-12, sum(_gauss_laguerre_nodes(5, 0)[2, .]), sum(_gauss_legendre_nodes(6)[2, .])
cols(_gauss_hermite_nodes(195)), cols(_gauss_laguerre_nodes(195, 0)), cols(_gauss_legendre_nodes(195))
/* Laguerre rules whose largest roots lie far above 1: the weights' sums
   and first moments are Gamma(alpha + 1) and Gamma(alpha + 2) */
L = _gauss_laguerre_nodes(79, 0)
abs(sum(L[2, .]) - 1) < 1e-11, abs(sum(L[2, .] :* L[1, .]) - 1) < 1e-11
L = _gauss_laguerre_nodes(150, 0.37)
abs(sum(L[2, .]) / exp(lngamma(1.37)) - 1) < 1e-11, abs(sum(L[2, .] :* L[1, .]) / exp(lngamma(2.37)) - 1) < 1e-11
L = _gauss_laguerre_nodes(18, 160)
abs(sum(L[2, .]) / exp(lngamma(161)) - 1) < 1e-11, abs(sum(L[2, .] :* L[1, .]) / exp(lngamma(162)) - 1) < 1e-11
/* exponents far above the point count: distinct roots in order, as
   scipy; the weights of alpha 500 and 200 are beyond the doubles */
mreldif(_gauss_laguerre_nodes(5, 100), QLAGA) < 1e-12, mreldif(_gauss_laguerre_nodes(13, 500)[1, .], QLAGB) < 1e-13, mreldif(_gauss_laguerre_nodes(8, 200)[1, .], QLAGC) < 1e-13, missing(_gauss_laguerre_nodes(8, 200)[2, .])
_gauss_legendre_nodes(1)
_gauss_legendre_nodes(196)
_gauss_hermite_nodes(196)
_gauss_laguerre_nodes(196, 0)
_gauss_laguerre_nodes(5, .)
_gauss_hermite_nodes(.)
_gauss_hermite_nodes((1, 2))
end
* Wishart draws: repeatable by seed, V left as passed
set seed 83
kavu: W1 = rwishart(3, I(2))
set seed 83
kavu: W2 = rwishart(3, I(2))
kavu: W1 == W2, issymmetric(W1), W1[1, 1] > 0, W1[1, 1] * W1[2, 2] - W1[1, 2]^2 > 0
set seed 83
kavu: W3 = riwishart(3, I(2))
kavu: issymmetric(W3), W3[1, 1] > 0
kavu: V = (1, 9 \ 0.5, 1)
kavu: W = rwishart(5, V)
kavu: V
kavu: issymmetric(W)
kavu
rwishart(5, (1, 2 \ 2, 1))
riwishart(5, (1, 0 \ ., 1))
rwishart(1, I(2))
rwishart(2.5, I(2))
rwishart(., I(2))
rwishart(3, J(0, 0, 1))
rwishart(3, (1, 2, 3))
rwishart(3, ("a"))
end
