* _invlower_u(), _solvelower_u() and _factorsym() against numpy.linalg
* (lapack_kernels.inc, tests/ref/kbi_lapack_ref.py), with the rank rules
* and the faults.
quietly include lapack_kernels.inc
kavu
/* the inverse of a lower triangle; the upper triangle is left */
r = .
A = L4
_invlower_u(r, A, 0)
mreldif(A, L4inv) < 1e-14, r
/* 1 x 1: (4) and (0) */
A = 4
_invlower_u(r, A, 0)
A, r
A = 0
_invlower_u(r, A, 0)
A, r
/* a zero second pivot: its row left of the diagonal becomes 0 */
A = (2, 0, 0 \ 1, 0, 0 \ 3, 1, 4)
_invlower_u(r, A, 0)
A
r
/* pivots at or below tol are rejected */
A = (2, 0 \ 1, 0.5)
_invlower_u(r, A, 0.5)
A
r
/* d = 1: a unit lower triangle whatever its stored diagonal */
A = U4
A[2, 2] = 99
_invlower_u(r, A, 0, 1)
mreldif(A, U4inv) < 1e-14, r
A = U4
_invlower_u(r, A, 0, .)
mreldif(A, U4inv) < 1e-14
/* complex */
A = C(LC3re, LC3im)
_invlower_u(r, A, 0)
mreldif(A, C(LC3invre, LC3invim)) < 1e-14, r
/* faults: a non-square A, a d of another type, tol not a scalar */
A = (1, 0, 0 \ 2, 3, 0)
_invlower_u(r, A, 0)
A
_invlower_u(r, (1, 0 \ 2, 3), 0, C(1))
_invlower_u(r, (1, 0 \ 2, 3), (0, 0))
_invlower_u(r, "a", 0)
_invlower_u(r, ("a", "b" \ "c", "d"), 0)
/* solves: X = L^-1 B, the rank when asked for; X may be B */
X = .
_solvelower_u(L4, B42, X)
mreldif(X, X42) < 1e-14
_solvelower_u(L4, B42, X, r, 0, .)
mreldif(X, X42) < 1e-14, r
B = B42
_solvelower_u(L4, B, B)
mreldif(B, X42) < 1e-14
X = C(0)
_solvelower_u(C(LC3re, LC3im), C(BC3re, BC3im), X, r)
mreldif(X, C(XC3re, XC3im)) < 1e-14, r
_solvelower_u(L4, B42[1..3, .], X)
_solvelower_u(L4[1..3, .], B42, X)
_solvelower_u(L4, C(B42), X)
_solvelower_u(C(LC3re, LC3im), C(BC3re, BC3im), X, r, 0, 1)
/* the rank-revealing Cholesky factor */
A = S4
_factorsym(A)
mreldif(A, S4chol) < 1e-14
A = (4, 9 \ 2, 3)
_factorsym(A)
A == (2, 0 \ 1, sqrt(2))
A = (1, 1 \ 1, 1)
_factorsym(A)
A
A = -1
_factorsym(A), A
A = 0.4
_factorsym(A, 0.5), A
A = 0.4
_factorsym(A, 0.3), A == sqrt(0.4)
_factorsym((1, 2, 3))
_factorsym(("a"))
_factorsym(1, (1, 2))
_factorsym(1, "t")
end
