* The multivariate GARCH built-ins: the variance recursion by hand, the CCC
* log likelihood against scipy's multivariate normal and t densities, the DCC
* and VCC recursions by hand (mgarch.inc, tests/ref/kbi_mgarch_ref.py), the
* exponential overflow and the argument faults.
quietly include mgarch.inc
kavu
real scalar near(real matrix a, real matrix b, real scalar tol) return(rows(a) == rows(b) & cols(a) == cols(b) & mreldif(a, b) < tol)
/* two series from row 2: ARCH(1) GARCH(1) with a constant; ARCH lags 1 and 2 in exponential form */
U = (&1 \ &(1, 2))
V = (&1 \ NULL)
Zs = (&J(5, 1, 1) \ &lZ2)
h = J(6, 2, -1)
z = J(6, 2, -1)
w = J(6, 1, 0)
_mgarch_loop_u(2, 6, 1, lth, (1, 3 \ 4, 7), h, U, V, w, Zs, (0 \ 1), lc, lE, le, z)
near(h[2..6, .], lh, 1e-14), near(z[2..6, .], lz, 1e-14), h[1, .] == (-1, -1), near(w[2..6], lw, 1e-14)
/* a lag reaching before the first row is refused before anything is written */
h = J(6, 2, -1)
_mgarch_loop_u(2, 6, 1, lth, (1, 3 \ 4, 7), h, U, V, w, Zs, (0 \ 1), (9 \ 2 \ 0 \ 0 \ 0 \ 0), lE, le, z)
h == J(6, 2, -1)
/* no lags: h is the regressor part; a negative variance gives a missing standardised residual */
h = J(3, 1, 0)
z = J(3, 1, 0)
_mgarch_loop_u(1, 3, 0, (2, -1), (1, 2), h, &J(1, 0, 0), (NULL), J(3, 1, 0), &(J(3, 1, 1), (0 \ 1 \ 3)), 0, J(3, 1, 0), 1, (1 \ 2 \ 3), z)
h', z'
/* the exponential form overflowing: result 1 */
_mgarch_loop_u(1, 3, 0, 800, (1, 1), h, (NULL), (NULL), J(3, 1, 0), &J(3, 1, 1), 1, J(3, 1, 0), 1, (1 \ 2 \ 3), z)
/* a parameter block of the wrong length */
_mgarch_loop_u(1, 3, 0, (2, -1), (1, 1), h, (NULL), (NULL), J(3, 1, 0), &J(3, 2, 1), 0, J(3, 1, 0), 1, (1 \ 2 \ 3), z)
/* CCC: correlation 0.3 from theta, normal and t(6.5) */
R = I(2)
ll = J(8, 1, 0)
_mgarch_ll_ccc_u(0, (9, 0.3), 1, 2, 8, 0, ch, cz, R, 1, 0, ll)
near(ll, cnorm, 1e-12)
R = I(2)
_mgarch_ll_ccc_u(0, (9, 0.3), 1, 2, 8, 0, ch, cz, R, 2, 6.5, ll)
near(ll, ct, 1e-12), near(R, (1, 0 \ 0.3, sqrt(1 - 0.09)), 1e-14)
/* from the residuals of rows 3 to 8 */
R = I(2)
ll = J(6, 1, 0)
_mgarch_ll_ccc_u(1, 0, 0, 2, 8, 2, ch, cz, R, 1, 0, ll)
near(ll, cfromz, 1e-12), near(R, cRs, 1e-14)
/* DCC on rows 2 to 6 of three series: plain with normal errors, adjusted with t(7) */
Rb = I(3)
Rt = Q = J(3, 3, 0)
ll = J(5, 1, 0)
_mgarch_ll_dcc_u((0.2, -0.1, 0.4), 0, 3, 6, 1, dh, dz, Rb, Rt, Q, 0.1, 0.8, 1, 7, 0, ll)
near(ll, dll0, 1e-12), near(Q, dQ0, 1e-12), near(Rt, dL0, 1e-12), Rb[3, 2], Rb[2, 3]
_mgarch_ll_dcc_u((0.2, -0.1, 0.4), 0, 3, 6, 1, dh, dz, Rb, Rt, Q, 0.1, 0.8, 2, 7, 1, ll)
near(ll, dll1, 1e-12), near(Q, dQ1, 1e-12), near(Rt, dL1, 1e-12)
/* lambda1 = lambda2 = 0: R_t is Rbar in every row, adjusted or not */
ll2 = J(5, 1, 0)
_mgarch_ll_dcc_u((0.2, -0.1, 0.4), 0, 3, 6, 1, dh, dz, Rb, Rt, Q, 0, 0, 1, 7, 1, ll)
_mgarch_ll_dcc_u((0.2, -0.1, 0.4), 0, 3, 6, 1, dh, dz, Rb, Rt, Q, 0, 0, 1, 7, 0, ll2)
ll == ll2
/* the row before the first estimation row must exist */
_mgarch_ll_dcc_u((0.2, -0.1, 0.4), 0, 3, 6, 0, dh, dz, Rb, Rt, Q, 0.1, 0.8, 1, 7, 0, J(6, 1, 0))
/* VCC with a window of 2 on rows 3 to 7 */
Rt = (1, 0.1 \ 0.1, 1)
Psi = (1, -0.2 \ -0.2, 1)
ll = J(5, 1, 0)
_mgarch_ll_vcc_u(0, 0, 2, 7, 2, vh, vz, (1, 0.25 \ 0.25, 1), Rt, Psi, 0.2, 0.7, 1, 0, ll)
near(ll, vll, 1e-12), near(Rt, vR, 1e-12), near(Psi, vPsi, 1e-12)
/* one series: the univariate normal density of z with variance h */
ll = J(2, 1, 0)
_mgarch_ll_dcc_u(0, 0, 1, 2, 0, (2 \ 0.5), (1 \ -1), 1, 0, 0, 0.1, 0.8, 1, 0, 0, ll)
near(ll, (-0.5 * (1.8378770664093453 + ln(2) + 1) \ -0.5 * (1.8378770664093453 + ln(0.5) + 1)), 1e-14)
/* faults: a pointer argument that is not one, a correlation matrix of the wrong size, a likelihood vector of the wrong length */
_mgarch_loop_u(2, 6, 1, lth, (1, 3 \ 4, 7), J(6, 2, 0), J(2, 1, 0), V, w, Zs, (0 \ 1), lc, lE, le, J(6, 2, 0))
_mgarch_ll_ccc_u(0, (9, 0.3), 1, 2, 8, 0, ch, cz, I(3), 1, 0, J(8, 1, 0))
_mgarch_ll_vcc_u(0, 0, 2, 7, 2, vh, vz, I(2), I(2), I(2), 0.2, 0.7, 1, 0, J(4, 1, 0))
end
