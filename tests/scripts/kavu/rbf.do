* The radial basis built-ins: the thin-plate kernel matrix against scipy's
* Rbf, its smoothed diagonal, Shepard's grid by hand (rbf.inc,
* tests/ref/kbi_rbf_ref.py), the points as a dataset view, and the faults.
quietly include rbf.inc
quietly set obs 7
quietly generate double x = .
quietly generate double y = .
quietly generate double zz = .
kavu
real scalar near(real matrix a, real matrix b, real scalar tol) return(rows(a) == rows(b) & cols(a) == cols(b) & mreldif(a, b) < tol)
near(_rbf_tps_setup(P, 0), K0, 1e-14), near(_rbf_tps_setup(P, 0.5), K1, 1e-14)
/* three points at distances 1, 1 and sqrt(2): ln 2 for the far pair; with lambda 1 the diagonal is alpha^2, alpha = 2 (2 + sqrt(2)) / 9 */
_rbf_tps_setup((0, 0, 1 \ 1, 0, 2 \ 0, 1, 3), 0) == (0, 0, 0 \ 0, 0, ln(2) \ 0, ln(2), 0)
near(diagonal(_rbf_tps_setup((0, 0, 1 \ 1, 0, 2 \ 0, 1, 3), 1)), J(3, 1, (2 * (2 + sqrt(2)) / 9)^2), 1e-15)
/* Shepard with p = -3 on a 3 x 4 grid; the grid points on a data point give its z exactly */
S = _rbf_shepard(P, -3, gx, gy)
near(S, G, 1e-14), S[2, 4] == P[3, 3], rows(S), cols(S)
/* the points as a dataset view */
kr_store(., ("x", "y", "zz"), P)
V = .
kr_view(V, ., ("x", "y", "zz"))
_rbf_tps_setup(V, 0) == _rbf_tps_setup(P, 0), _rbf_shepard(V, -3, gx, gy) == S
/* no points: every grid value missing */
_rbf_shepard(J(0, 3, 0), -2, 1, (1 \ 2))
/* faults: 4 columns, 2 rows, a negative lambda; p of 0 and above, a grid row, an empty grid, too few columns */
_rbf_tps_setup(J(4, 4, 1), 0)
_rbf_tps_setup(J(2, 3, 1), 0)
_rbf_tps_setup(P, -1)
_rbf_shepard(P, 0, gx, gy)
_rbf_shepard(P, 2, gx, gy)
_rbf_shepard(P, -2, gx', gy)
_rbf_shepard(P, -2, gx, J(0, 1, 0))
_rbf_shepard(P[., 1..2], -2, gx, gy)
_rbf_tps_setup("a", 0)
end
