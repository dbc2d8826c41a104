* The square-root Kalman filter built-ins: log likelihoods and scores of a
* local-level model, an AR(1), a two-state two-series model with an
* exogenous variable, a diffuse start with its collapse in every method,
* stacked, unstructured and tied covariances, a diffuse direction that the
* first observation does not see, a nearly singular innovation covariance,
* checked against statsmodels, 50-digit arithmetic and the recursions of
* tests/ref/kbi_statespace_ref.py (statespace.inc), and their faults.
quietly include statespace.inc
kavu
struct ssm { pointer colvector p }
pointer colvector ss_blank(real scalar n) {
	pointer colvector p
	real scalar j
	p = J(n, 1, NULL)
	for (j = 1; j <= n; j++) p[j] = &J(1, 1, 0)
	*p[n] = -99
	return(p)
}
pointer colvector ss_list(real scalar np, real scalar r, real scalar c) {
	pointer colvector p
	real scalar j
	p = J(np, 1, NULL)
	for (j = 1; j <= np; j++) p[j] = &J(r, c, 0)
	return(p)
}
/* a model of m states and k series with the system matrices given; the covariances are V = R Q R' and U = G H G' with the square roots WV and WU */
struct ssm scalar ss_model(real scalar method, real matrix T, real matrix Z, real matrix R, real matrix Q, real matrix G, real matrix H, real matrix WU, real matrix WV, real matrix y, real matrix tab, real scalar I) {
	struct ssm scalar M
	real scalar m, k
	m = rows(T)
	k = rows(Z)
	M.p = ss_blank(57)
	*M.p[1] = method
	*M.p[3] = cols(tab)
	*M.p[4] = k * 1.8378770664093453
	*M.p[5] = 0
	*M.p[6] = rows(y)
	*M.p[7] = m
	*M.p[8] = k
	*M.p[10] = cols(R)
	*M.p[11] = cols(G)
	*M.p[12] = 1
	*M.p[16] = J(10, 1, 0)
	*M.p[17] = J(10, 1, 3)
	*M.p[18] = T
	*M.p[19] = J(0, 0, 0)
	*M.p[20] = R
	*M.p[21] = Z
	*M.p[22] = J(0, 0, 0)
	*M.p[23] = G
	*M.p[24] = Q
	*M.p[25] = H
	*M.p[29] = R * Q * R'
	*M.p[30] = G * H * G'
	*M.p[27] = WU
	*M.p[28] = WV
	*M.p[31] = tab
	*M.p[32] = J(0, cols(tab), 0)
	*M.p[34] = y
	*M.p[36] = J(0, 0, 0)
	M.p[37] = &ss_list(cols(tab), m, I)
	M.p[38] = &ss_list(cols(tab), m, m)
	M.p[39] = &ss_list(cols(tab), 0, 0)
	M.p[52] = &ss_list(cols(tab), m, m)
	*M.p[56] = J(cols(tab), 1, 0)
	return(M)
}
/* a filter at time 0 with state a1 (m x I) and square root P1f */
struct ssm scalar ss_filt(real matrix a1, real matrix P1f, real scalar k) {
	struct ssm scalar F
	real scalar m, I
	m = rows(a1)
	I = cols(a1)
	F.p = ss_blank(19)
	*F.p[1] = I > 1
	*F.p[4] = J(k, k, 0)
	*F.p[5] = P1f
	*F.p[6] = J(m, k, 0)
	*F.p[7] = J(2 * m + k, m + k, 0)
	*F.p[8] = J(m + k, m + k, 0)
	*F.p[9] = J(k, m, 0)
	*F.p[10] = J(k, k, 0)
	*F.p[11] = J(m, m, 0)
	*F.p[12] = P1f * P1f'
	*F.p[13] = J(k, I, 0)
	*F.p[14] = J(k, I, 0)
	*F.p[15] = J(m, I, 0)
	*F.p[16] = a1
	*F.p[17] = J(k, I, 0)
	return(F)
}
real scalar near(real matrix a, real matrix b, real scalar tol) return(rows(a) == rows(b) & cols(a) == cols(b) & mreldif(a, b) < tol)
/* local level, known start: statsmodels' log likelihood and central-difference scores in h (code 8) and q (code 7) */
M = ss_model(0, 1, 1, 1, 0.3, 1, 0.7, sqrt(0.7), sqrt(0.3), lly, (8, 7 \ 1, 1 \ 1, 1), 1)
F = ss_filt(0.5, sqrt(10), 1)
ll = J(12, 1, 0)
sc = J(12, 2, 0)
_ss_evalfilter_u(M, F, 1, ll, sc)
near(ll, llwant, 1e-10), near(sc, llscore, 1e-6), *F.p[2]
/* the derivative states end at zero */
*(*M.p[37])[1], *(*M.p[38])[2]
/* todo = 0 leaves the scores as they were; the same likelihood */
F = ss_filt(0.5, sqrt(10), 1)
sc0 = J(12, 2, 5)
_ss_evalfilter_u(M, F, 0, ll, sc0)
near(ll, llwant, 1e-10), sc0 == J(12, 2, 5)
/* one step of _kf_update_u() gives the first contribution */
F = ss_filt(0.5, sqrt(10), 1)
_kf_update_u(M, F, lly[1])
near(-0.5 * (1.8378770664093453 + *F.p[3] + (*F.p[13])^2), llwant[1], 1e-12), *F.p[2], near(*F.p[10], 10.7, 1e-14)
/* an AR(1) observed without noise from its stationary start: the exact likelihood; its score in phi (code 1) */
M = ss_model(0, 0.6, 1, 1, 1.3, J(1, 0, 0), J(0, 0, 0), 0, sqrt(1.3), ary, (1 \ 1 \ 1), 1)
F = ss_filt(0, sqrt(1.3 / (1 - 0.36)), 1)
ll = J(10, 1, 0)
sc = J(10, 1, 0)
_ss_evalfilter_u(M, F, 1, ll, sc)
near(ll, arwant, 1e-10), near(sc, arscore, 1e-6), sc[1]
/* two states, two series and an exogenous variable; scores in T, Z, Q (log sd), H (log Cholesky), D and C */
tab = (1, 4, 7, 8, 8, 5, 2 \ 1, 2, 1, 1, 2, 2, 1 \ 2, 1, 1, 1, 1, 1, 1)
M = ss_model(0, m2T, m2Z, I(2), m2Q, I(2), m2H, m2Hf, m2Qf, m2y, tab, 1)
*M.p[9] = 1
*M.p[19] = m2C
*M.p[22] = m2D
*M.p[35] = m2X
*M.p[48] = m2Qf
*M.p[49] = m2Hf
*M.p[16] = (0, 0, 0, 0, 0, 0, 1, 1, 0, 0)'
*M.p[17] = (0, 0, 0, 0, 0, 0, 2, 3, 0, 0)'
F = ss_filt(m2a1, m2P1f, 2)
ll = J(15, 1, 0)
sc = J(15, 7, 0)
_ss_evalfilter_u(M, F, 1, ll, sc)
near(ll, m2want, 1e-10), near(sc, m2score, 1e-6)
/* a missing observation: result 1, the contributions before it kept, the later ones untouched */
y = m2y
y[4, 2] = .
*M.p[34] = y
F = ss_filt(m2a1, m2P1f, 2)
ll = J(15, 1, 9)
_ss_evalfilter_u(M, F, 0, ll)
near(ll[1..3], m2want[1..3], 1e-10), ll[4], ll[5..15] == J(11, 1, 9)
*M.p[34] = m2y
/* the exogenous pairs are needed by one step */
_kf_update_u(M, F, m2y[1, .]')
_kf_update_u(M, F, m2y[1, .]', (m2X[1], m2X[2]))
/* a diffuse level: de Jong's likelihood spread over the observations, in methods 0 and 1; the collapse after one observation */
for (meth = 0; meth <= 1; meth++) {
	M = ss_model(meth, 1, 1, 1, 0.3, 1, 0.7, sqrt(0.7), sqrt(0.3), lly, (8, 7 \ 1, 1 \ 1, 1), 2)
	*M.p[12] = 0
	*M.p[26] = 1
	*M.p[40] = 2
	M.p[39] = &ss_list(2, 1, 1)
	*M.p[32] = J(1, 2, 0)
	F = ss_filt((0, 1), 0, 1)
	ll = J(12, 1, 0)
	sc = J(12, 2, 0)
	rc = _ss_evalfilter_u(M, F, 1, ll, sc)
	printf("%g %g %g %g %g %g %g %g\n", rc, near(ll, dfwant, 1e-10), near(sc, dfscore, 1e-6), *M.p[53], near(*M.p[15], dfw, 1e-12), near(*M.p[33], dfL, 1e-12), *M.p[40], cols(*F.p[16]) + 10 * *F.p[1])
}
/* concentrated (method 2): the scale estimate, the log likelihood and the score in the relative variance */
M = ss_model(2, 1, 1, 1, 0.4, 1, 1, 1, sqrt(0.4), lly, (7 \ 1 \ 1), 2)
*M.p[12] = 0
*M.p[26] = 1
*M.p[40] = 2
M.p[39] = &ss_list(1, 1, 1)
*M.p[32] = J(1, 1, 0)
F = ss_filt((0, 1), 0, 1)
ll = 0
sc = 0
_ss_evalfilter_u(M, F, 1, ll, sc)
near(ll, cowant, 1e-10), near(*M.p[54], cosigma2, 1e-10), near(sc, coscore, 1e-6)
/* a diffuse part never resolved: result 1 and every contribution missing */
M = ss_model(0, 1, 1, 1, 0.3, 1, 0.7, sqrt(0.7), sqrt(0.3), lly, (8, 7 \ 1, 1 \ 1, 1), 2)
*M.p[12] = 0
*M.p[26] = 1
*M.p[40] = 2
*M.p[53] = 99
*M.p[1] = 0
F = ss_filt((0, 0), 0, 1)
ll = J(12, 1, 0)
_ss_evalfilter_u(M, F, 0, ll)
ll == J(12, 1, .)
/* a damped cycle: frequency and damping on logistic scales (codes 9 and 10, a 4-row table), an element of R (code 3), Q = exp(2t) I (code 7, scaled identity on the log scale), G (code 6) and H (code 8) */
tab = (9, 10, 3, 7, 6, 8 \ 1, 1, 2, 1, 1, 1 \ 1, 1, 1, 1, 1, 1 \ 1, 1, 0, 0, 0, 0)
M = ss_model(0, cyT, (1, 0.5), cyR, cyQ, 0.8, 0.6, cyWU, cyWV, cyy, tab, 1)
*M.p[16] = (0, 0, 0, 0, 0, 0, 1, 0, 1, 1)'
*M.p[17] = (0, 0, 0, 0, 0, 0, 1, 3, 0, 0)'
*M.p[42] = J(2, 2, cylr[1])
*M.p[43] = J(2, 2, cylr[2])
F = ss_filt((0 \ 0), I(2), 1)
ll = J(14, 1, 0)
sc = J(14, 6, 0)
_ss_evalfilter_u(M, F, 1, ll, sc)
near(ll, cywant, 1e-10), near(sc, cyscore, 1e-6)
/* the alternative diffuse determinant of method 1: -0.5 log det(I + Phi S), the state kept as it was at the collapse */
M = ss_model(1, 1, 1, 1, 0.3, 1, 0.7, sqrt(0.7), sqrt(0.3), lly, (8, 7 \ 1, 1 \ 1, 1), 2)
*M.p[26] = 1
*M.p[40] = 2
*M.p[50] = 2
M.p[39] = &ss_list(2, 1, 1)
*M.p[32] = J(1, 2, 0)
F = ss_filt((0, 1), 0, 1)
ll = J(12, 1, 0)
sc = J(12, 2, 0)
_ss_evalfilter_u(M, F, 1, ll, sc)
near(ll, altwant, 1e-10), near(sc, altscore, 1e-6)
/* faults: scores asked for without the matrix, ll of the wrong length, a score matrix of the wrong shape, a bad guard, not a struct */
M = ss_model(0, 1, 1, 1, 0.3, 1, 0.7, sqrt(0.7), sqrt(0.3), lly, (8, 7 \ 1, 1 \ 1, 1), 1)
F = ss_filt(0.5, sqrt(10), 1)
_ss_evalfilter_u(M, F, 2, J(12, 1, 0))
_ss_evalfilter_u(M, F, 0, J(11, 1, 0))
_ss_evalfilter_u(M, F, 1, J(12, 1, 0), J(12, 1, 0))
*F.p[19] = 0
_ss_evalfilter_u(M, F, 0, J(12, 1, 0))
_ss_evalfilter_u(1, F, 0, J(12, 1, 0))
/* parallel evaluations: local-level copies with h and q moved up and down, known and diffuse starts */
struct ssm scalar ll_copy(real scalar meth, real scalar h, real scalar q, real scalar diffuse, real matrix y) {
	struct ssm scalar M
	M = ss_model(meth, 1, 1, 1, q, 1, h, sqrt(h), sqrt(q), y, (8, 7 \ 1, 1 \ 1, 1), 1 + diffuse)
	if (diffuse) {
		*M.p[12] = 0
		*M.p[26] = 1
		*M.p[40] = 2
		M.p[39] = &ss_list(2, 1, 1)
		*M.p[32] = J(1, 2, 0)
	}
	return(M)
}
struct ssm scalar ll_start(real scalar diffuse) return(diffuse ? ss_filt((0, 1), 0, 1) : ss_filt(0.5, sqrt(10), 1))
pointer colvector hess_entry(real scalar meth, real scalar h, real scalar q, real scalar diffuse, real matrix y) {
	pointer colvector e
	e = J(4, 1, NULL)
	e[1] = &ll_copy(meth, h, q, diffuse, y)
	e[2] = &ll_start(diffuse)
	e[3] = &J(12, 1, 0)
	e[4] = &J(12, 2, 0)
	return(e)
}
hh = (0.7 + 1e-4, 0.7 - 1e-4, 0.7, 0.7)
hq = (0.3, 0.3, 0.3 + 1e-4, 0.3 - 1e-4)
/* each copy by itself, serially */
real scalar hess_same(pointer colvector L, real scalar meth, real scalar diffuse, real vector hh, real vector hq, real matrix y) {
	real scalar i, same
	struct ssm scalar M, F
	real matrix ll, sc
	same = 1
	for (i = 1; i <= rows(L); i++) {
		M = ll_copy(meth, hh[i], hq[i], diffuse, y)
		F = ll_start(diffuse)
		ll = J(12, 1, 0)
		sc = J(12, 2, 0)
		same = same & _ss_evalfilter_u(M, F, 1, ll, sc) == 0
		same = same & ll == *(*L[i])[3] & sc == *(*L[i])[4]
	}
	return(same)
}
real scalar hess_run(real scalar meth, real scalar diffuse, real vector hh, real vector hq, real matrix y) {
	pointer colvector L
	real scalar i, rc
	L = J(4, 1, NULL)
	for (i = 1; i <= 4; i++) L[i] = &hess_entry(meth, hh[i], hq[i], diffuse, y)
	rc = _ss_hessian_u(L, 2)
	return(rc * 10 + hess_same(L, meth, diffuse, hh, hq, y))
}
hess_run(0, 0, hh, hq, lly), hess_run(0, 1, hh, hq, lly), hess_run(1, 1, hh, hq, lly)
/* a failing copy among them: result 1, the others written */
void set_member(struct ssm scalar M, real scalar j, transmorphic matrix v) *M.p[j] = v
L = J(4, 1, NULL)
for (i = 1; i <= 4; i++) L[i] = &hess_entry(0, hh[i], hq[i], 0, lly)
yb = lly
yb[5] = .
set_member(*(*L[2])[1], 34, yb)
_ss_hessian_u(L, 2)
(*(*L[1])[3])[12] != 0, (*(*L[2])[3])[5], (*(*L[4])[3])[12] != 0
/* np against the parameter table, a list of another type, an entry of the wrong length */
_ss_hessian_u(L, 1)
_ss_hessian_u(J(4, 1, 0), 2)
L[3] = &J(3, 1, NULL)
_ss_hessian_u(L, 2)
/* moment residuals of the two-state model: the recursion by hand, the predicted state of the last observation */
tab = (1, 4, 7, 8, 8, 5, 2 \ 1, 2, 1, 1, 2, 2, 1 \ 2, 1, 1, 1, 1, 1, 1)
void m2_set(struct ssm scalar M, real matrix C, real matrix D, real matrix X) {
	*M.p[9] = 1
	*M.p[19] = C
	*M.p[22] = D
	*M.p[35] = X
}
M = ss_model(0, m2T, m2Z, I(2), m2Q, I(2), m2H, m2Hf, m2Qf, m2y, tab, 1)
m2_set(M, m2C, m2D, m2X)
res = J(85, 1, 0)
a0 = m2a1
_ss_F_u(M, res, a0)
near(res, mrwant, 1e-12), near(a0, mrlast, 1e-12)
/* n = 2m + 1: one block without the lag-one moments */
M5 = ss_model(0, m2T, m2Z, I(2), m2Q, I(2), m2H, m2Hf, m2Qf, m2y[1..5, .], tab, 1)
m2_set(M5, m2C, m2D, m2X[1..5])
res5 = J(5, 1, 0)
a0 = m2a1
_ss_F_u(M5, res5, a0)
near(res5 * sqrt(5), mrwant[1..5] * sqrt(85), 1e-12)
/* _ss_nls_omp(): every copy as _ss_F_u() gives it */
pointer colvector nls_entry(real scalar t12, real matrix T, real matrix a1, pointer colvector sys) {
	pointer colvector e
	struct ssm scalar M
	T[1, 2] = t12
	M = ss_model(0, T, *sys[1], I(2), *sys[2], I(2), *sys[3], *sys[4], *sys[5], *sys[6], *sys[7], 1)
	m2_set(M, *sys[8], *sys[9], *sys[10])
	e = J(3, 1, NULL)
	e[1] = &M
	e[2] = &J(rows(a1), 1, 0)
	*e[2] = a1
	e[3] = &J(85, 1, 0)
	return(e)
}
real scalar nls_same(pointer colvector N, real matrix a1) {
	real scalar i, same
	real matrix r, a
	same = 1
	for (i = 1; i <= rows(N); i++) {
		r = J(85, 1, 0)
		a = a1
		_ss_F_u(*(*N[i])[1], r, a)
		same = same & r == *(*N[i])[3] & a == *(*N[i])[2]
	}
	return(same)
}
sys = (&m2Z, &m2Q, &m2H, &m2Hf, &m2Qf, &m2y, &tab, &m2C, &m2D, &m2X)'
N = J(4, 1, NULL)
for (i = 1; i <= 4; i++) N[i] = &nls_entry(0.2 + (i - 2.5) * 1e-3, m2T, m2a1, sys)
_ss_nls_omp(N, 2), nls_same(N, m2a1)
/* no state disturbances: 3300; residuals of the wrong length: 3200 */
*M.p[10] = 0
_ss_F_u(M, res, a0)
*M.p[10] = 2
_ss_F_u(M, J(84, 1, 0), a0)
/* larger copies, whose score steps the parallel evaluations may take in parameter groups: two states with an exogenous variable (7 parameters) and the damped cycle (6), T moved in every copy, optionally with a missing observation in the third copy; each copy as the filter by itself gives it, its derivative stores included */
struct ssm scalar big_copy(real scalar kind, real scalar i, real scalar bad, pointer vector g) {
	struct ssm scalar M
	real matrix T, y
	T = *g[1]
	y = *g[2]
	if (kind == 1) {
		T[1, 1] = T[1, 1] + (i - 7.5) * 1e-4
		if (bad & i == 3) y[9, 1] = .
		M = ss_model(0, T, *g[3], I(2), *g[4], I(2), *g[5], *g[6], *g[7], y, (1, 4, 7, 8, 8, 5, 2 \ 1, 2, 1, 1, 2, 2, 1 \ 2, 1, 1, 1, 1, 1, 1), 1)
		m2_set(M, *g[8], *g[9], *g[10])
		*M.p[48] = *g[7]
		*M.p[49] = *g[6]
		*M.p[16] = (0, 0, 0, 0, 0, 0, 1, 1, 0, 0)'
		*M.p[17] = (0, 0, 0, 0, 0, 0, 2, 3, 0, 0)'
	}
	else {
		T[2, 1] = T[2, 1] + (i - 6.5) * 1e-4
		if (bad & i == 3) y[9] = .
		M = ss_model(0, T, (1, 0.5), *g[3], *g[4], 0.8, 0.6, *g[5], *g[6], y, (9, 10, 3, 7, 6, 8 \ 1, 1, 2, 1, 1, 1 \ 1, 1, 1, 1, 1, 1 \ 1, 1, 0, 0, 0, 0), 1)
		*M.p[16] = (0, 0, 0, 0, 0, 0, 1, 0, 1, 1)'
		*M.p[17] = (0, 0, 0, 0, 0, 0, 1, 3, 0, 0)'
		*M.p[42] = J(2, 2, (*g[7])[1])
		*M.p[43] = J(2, 2, (*g[7])[2])
	}
	return(M)
}
struct ssm scalar big_filt(real scalar kind, pointer vector g) return(kind == 1 ? ss_filt(*g[11], *g[12], 2) : ss_filt((0 \ 0), I(2), 1))
pointer colvector big_entry(real scalar kind, real scalar i, real scalar bad, pointer vector g, real scalar n, real scalar np) {
	pointer colvector e
	e = J(4, 1, NULL)
	e[1] = &big_copy(kind, i, bad, g)
	e[2] = &big_filt(kind, g)
	e[3] = &J(n, 1, 0)
	e[4] = &J(n, np, 0)
	return(e)
}
real scalar big_run(real scalar kind, real scalar bad, pointer vector g) {
	pointer colvector L
	struct ssm scalar M, F, H
	real scalar i, j, np, n, rc, same
	real matrix ll, sc
	np = kind == 1 ? 7 : 6
	n = kind == 1 ? 15 : 14
	L = J(2 * np, 1, NULL)
	for (i = 1; i <= 2 * np; i++) L[i] = &big_entry(kind, i, bad, g, n, np)
	rc = _ss_hessian_u(L, np)
	same = 1
	for (i = 1; i <= 2 * np; i++) {
		M = big_copy(kind, i, bad, g)
		F = big_filt(kind, g)
		ll = J(n, 1, 0)
		sc = J(n, np, 0)
		same = same & _ss_evalfilter_u(M, F, 1, ll, sc) == (bad & i == 3)
		same = same & ll == *(*L[i])[3] & sc == *(*L[i])[4]
		H = *(*L[i])[1]
		for (j = 1; j <= np; j++) same = same & *(*M.p[37])[j] == *(*H.p[37])[j] & *(*M.p[38])[j] == *(*H.p[38])[j]
	}
	return(rc * 10 + same)
}
gm2 = (&m2T, &m2y, &m2Z, &m2Q, &m2H, &m2Hf, &m2Qf, &m2C, &m2D, &m2X, &m2a1, &m2P1f)
gcy = (&cyT, &cyy, &cyR, &cyQ, &cyWU, &cyWV, &cylr)
big_run(1, 0, gm2), big_run(2, 0, gcy), big_run(1, 1, gm2), big_run(2, 1, gcy)
end
quietly set processors `=min(8, c(processors_max))'
kavu
hess_run(0, 0, hh, hq, lly), hess_run(0, 1, hh, hq, lly), hess_run(1, 1, hh, hq, lly)
big_run(1, 0, gm2), big_run(2, 0, gcy), big_run(1, 1, gm2), big_run(2, 1, gcy)
N = J(4, 1, NULL)
for (i = 1; i <= 4; i++) N[i] = &nls_entry(0.2 + (i - 2.5) * 1e-3, m2T, m2a1, sys)
_ss_nls_omp(N, 2), nls_same(N, m2a1)
end
quietly set processors 1
kavu
/* the covariance rules left: stacked state blocks (member 41; code 7 the first block, code 8 the observation variance and the second block), the elements of an unstructured H (code 8 without the log scale), a diagonal Q whose variance is tied along a block of 2 (code 7, structure 2, b = 2) */
M = ss_model(0, (0.5, 0.1 \ 0, 0.3), (1, 1), I(2), (0.4, 0 \ 0, 0.6), 1, 0.6, sqrt(0.6), (sqrt(0.4), 0 \ 0, sqrt(0.6)), bly, (7, 8 \ 1, 1 \ 1, 1), 1)
*M.p[41] = 1
*M.p[42] = 0.4
*M.p[43] = 0.6
*M.p[44] = 1
*M.p[45] = 1
*M.p[48] = sqrt(0.4)
*M.p[49] = sqrt(0.6)
F = ss_filt((0 \ 0), I(2), 1)
ll = J(12, 1, 0)
sc = J(12, 2, 0)
_ss_evalfilter_u(M, F, 1, ll, sc), near(ll, blwant, 1e-10), near(sc, blscore, 1e-6)
He = (1, 0.3 \ 0.3, 0.8)
M = ss_model(0, 0.7, (1 \ 0.5), 1, 0.5, I(2), He, (1, 0 \ 0.3, sqrt(0.71)), sqrt(0.5), uny, (8, 8, 8 \ 2, 1, 2 \ 1, 1, 2), 1)
*M.p[49] = (1, 0 \ 0.3, sqrt(0.71))
F = ss_filt(0, 1, 2)
ll = J(12, 1, 0)
sc = J(12, 3, 0)
_ss_evalfilter_u(M, F, 1, ll, sc), near(ll, unwant, 1e-10), near(sc, unscore, 1e-6)
M = ss_model(0, (0.5, 0 \ 0, 0.8), (1, 1), I(2), 0.3 * I(2), 1, 0.5, sqrt(0.5), sqrt(0.3) * I(2), bly, (7, 8 \ 1, 1 \ 1, 1 \ 2, 0), 1)
*M.p[17] = (0, 0, 0, 0, 0, 0, 2, 3, 0, 0)'
F = ss_filt((0 \ 0), I(2), 1)
ll = J(12, 1, 0)
sc = J(12, 2, 0)
_ss_evalfilter_u(M, F, 1, ll, sc), near(ll, tiwant, 1e-10), near(sc, tiscore, 1e-6)
/* a diffuse slope that the first observation does not see: counted from the second, collapsed there (member 53 = 2) */
M = ss_model(0, (1, 1 \ 0, 1), (1, 0), I(2), (0.2, 0 \ 0, 0.1), 1, 0.5, sqrt(0.5), (sqrt(0.2), 0 \ 0, sqrt(0.1)), bly, (8, 7 \ 1, 1 \ 1, 1), 2)
*M.p[12] = 0
*M.p[26] = 1
*M.p[40] = 2
*M.p[17] = (0, 0, 0, 0, 0, 0, 2, 3, 0, 0)'
M.p[39] = &ss_list(2, 1, 1)
*M.p[32] = J(1, 2, 0)
F = ss_filt((0.3, 0 \ 0, 1), (1, 0 \ 0, 0), 1)
ll = J(12, 1, 0)
sc = J(12, 2, 0)
_ss_evalfilter_u(M, F, 1, ll, sc), *M.p[53], near(ll, duwant, 1e-10), near(sc, duscore, 1e-6), *M.p[40]
/* concentrated without diffuse elements: the sum of squares (member 55), the scale (54), the log likelihood and the score */
M = ss_model(2, 1, 1, 1, 0.4, 1, 1, 1, sqrt(0.4), lly, (7 \ 1 \ 1), 1)
*M.p[12] = 0
F = ss_filt(0.5, sqrt(10), 1)
ll = 0
sc = 0
_ss_evalfilter_u(M, F, 1, ll, sc), near(ll, c0want, 1e-10), near(*M.p[55], c0ss, 1e-10), near(*M.p[54], c0ss / 12, 1e-10), near(sc, c0score, 1e-6)
/* a nearly singular innovation covariance (two series 1e-4 apart, observation variance 1e-10): the likelihood against 50-digit arithmetic */
M = ss_model(0, 1, (1 \ 1), 1, 0.3, I(2), 1e-10 * I(2), sqrt(1e-10) * I(2), sqrt(0.3), nsy, (1 \ 1 \ 1), 1)
F = ss_filt(0, 1, 2)
ll = J(10, 1, 0)
_ss_evalfilter_u(M, F, 0, ll), near(ll, nswant, 1e-9)
/* methods 0 and 1 give every observation its score row whatever it held, in the filter and in the parallel evaluations */
M = ss_model(0, 1, 1, 1, 0.3, 1, 0.7, sqrt(0.7), sqrt(0.3), lly, (8, 7 \ 1, 1 \ 1, 1), 1)
F = ss_filt(0.5, sqrt(10), 1)
ll = J(12, 1, 0)
sc = J(12, 2, 5)
_ss_evalfilter_u(M, F, 1, ll, sc), near(sc, llscore, 1e-6)
void set_entry(pointer colvector e, real scalar j, transmorphic matrix v) *e[j] = v
real scalar hess_fives(real scalar meth, real scalar diffuse, real vector hh, real vector hq, real matrix y) {
	pointer colvector L
	real scalar i, rc
	L = J(4, 1, NULL)
	for (i = 1; i <= 4; i++) {
		L[i] = &hess_entry(meth, hh[i], hq[i], diffuse, y)
		set_entry(*L[i], 4, J(12, 2, 5))
	}
	rc = _ss_hessian_u(L, 2)
	return(rc * 10 + hess_same(L, meth, diffuse, hh, hq, y))
}
/* members the filter reads or writes through their storage: a string array (member 7), a missing F^-1/2 Z (member 9), dataset views as T and as the state covariance root; a collapse without the diffuse structures resizes the caller's members 15 and 33, which must be there */
void bad_member(real scalar model, real scalar j, pointer scalar v, real matrix y) {
	struct ssm scalar M, F
	M = ss_model(0, 1, 1, 1, 0.3, 1, 0.7, sqrt(0.7), sqrt(0.3), y, (8, 7 \ 1, 1 \ 1, 1), 1 + (model == 2))
	F = model == 2 ? ss_filt((0, 1), 0, 1) : ss_filt(0.5, sqrt(10), 1)
	if (model == 2) {
		*M.p[26] = 1
		*M.p[40] = 2
	}
	if (model) M.p[j] = v
	else F.p[j] = v
	printf("%g\n", _ss_evalfilter_u(M, F, 0, J(12, 1, 0)))
}
bad_member(0, 7, &J(3, 2, "a"), lly)
bad_member(0, 9, NULL, lly)
bad_member(2, 15, NULL, lly)
end
clear
quietly set obs 12
generate double y = 1
kavu
V = .
kr_view(V, 1, "y")
bad_member(1, 18, &V, lly)
bad_member(0, 5, &V, lly)
/* y itself may be a view */
V = .
kr_view(V, ., "y")
V[., .] = lly
M = ss_model(0, 1, 1, 1, 0.3, 1, 0.7, sqrt(0.7), sqrt(0.3), lly, (8, 7 \ 1, 1 \ 1, 1), 1)
M.p[34] = &V
F = ss_filt(0.5, sqrt(10), 1)
ll = J(12, 1, 0)
_ss_evalfilter_u(M, F, 0, ll), isview(*M.p[34]), near(ll, llwant, 1e-10)
/* a diffuse start without the diffuse structures (method 0, member 12 set) still accumulates the derivatives of s and S: their stores are examined */
M = ss_model(0, 1, 1, 1, 0.3, 1, 0.7, sqrt(0.7), sqrt(0.3), lly, (8, 7 \ 1, 1 \ 1, 1), 2)
*M.p[26] = 1
*M.p[40] = 2
F = ss_filt((0, 1), 0, 1)
_ss_evalfilter_u(M, F, 1, J(12, 1, 0), J(12, 2, 0))
/* copies of other sizes than the first: more observations, two states */
L = J(4, 1, NULL)
for (i = 1; i <= 4; i++) L[i] = &hess_entry(0, hh[i], hq[i], 0, lly)
L[2] = &hess_entry(0, hh[2], hq[2], 0, lly \ lly)
set_entry(*L[2], 3, J(24, 1, 0))
_ss_hessian_u(L, 2)
pointer colvector two_states(real matrix y) {
	pointer colvector e
	e = J(4, 1, NULL)
	e[1] = &ss_model(0, (1, 0 \ 0, 0.5), (1, 1), I(2), I(2), 1, 0.7, sqrt(0.7), I(2), y, (8, 7 \ 1, 1 \ 1, 1), 1)
	e[2] = &ss_filt(0.5, sqrt(10), 1)
	e[3] = &J(12, 1, 0)
	e[4] = &J(12, 2, 0)
	return(e)
}
L[2] = &two_states(lly)
_ss_hessian_u(L, 2)
/* stacked state blocks that do not fit in Q: a first block of 40, a second of -1 */
M = ss_model(0, (0.5, 0.1 \ 0, 0.3), (1, 1), I(2), (0.4, 0 \ 0, 0.6), 1, 0.6, sqrt(0.6), (sqrt(0.4), 0 \ 0, sqrt(0.6)), bly, (7 \ 1 \ 1), 1)
*M.p[41] = 1
*M.p[42] = J(40, 40, 0.4)
*M.p[44] = 40
*M.p[45] = 1
*M.p[17] = (0, 0, 0, 0, 0, 0, 1, 3, 0, 0)'
F = ss_filt((0 \ 0), I(2), 1)
_ss_evalfilter_u(M, F, 1, J(12, 1, 0), J(12, 1, 0))
*M.p[44] = 1
*M.p[45] = -1
_ss_evalfilter_u(M, F, 1, J(12, 1, 0), J(12, 1, 0))
/* a diffuse direction that the data never see, with member 53 at 0: the finishing works on members 15 and 33 as the run began with them, copies of member 36; a 1 x 1 template of 1 adds 0.5 w'w / n to the plain filter's contributions, an empty one (not of the collapse's shape) counts as zeros and leaves them as they are */
real matrix unseen(real scalar meth, real matrix y, real matrix tmpl) {
	struct ssm scalar M, F
	real matrix ll, sc
	M = ss_model(meth, I(2), (1, 0), I(2), I(2), 1, 0.7, sqrt(0.7), I(2), y, (8, 7 \ 1, 1 \ 1, 1), 2)
	*M.p[12] = 0
	*M.p[26] = 1
	*M.p[40] = 2
	*M.p[53] = 0
	*M.p[36] = tmpl
	M.p[39] = &ss_list(2, 1, 1)
	*M.p[32] = J(1, 2, 0)
	F = ss_filt((0, 0 \ 0, 1), I(2), 1)
	ll = J(rows(y), 1, 0)
	sc = J(rows(y), 2, 0)
	return((_ss_evalfilter_u(M, F, 1, ll, sc), *M.p[53], cols(*F.p[16])) \ (ll, sc))
}
M = ss_model(0, 1, 1, 1, 1, 1, 0.7, sqrt(0.7), 1, lly, (8, 7 \ 1, 1 \ 1, 1), 1)
F = ss_filt(0, 1, 1)
ll = J(12, 1, 0)
_ss_evalfilter_u(M, F, 0, ll)
r = unseen(0, lly, 1)
r[1, .], near(r[2..13, 1], ll :+ 0.5 / 12, 1e-12)
r = unseen(1, lly, J(0, 0, 0))
r[1, .], near(r[2..13, 1], ll, 1e-12)
/* results written in place must not be values the run reads, writes or frees: the score matrix as a derivative state that the collapse reduces, ll as the score matrix, copies sharing a filter or a score matrix, resid as a0, copies sharing a residual vector */
M = ss_model(0, (1, 1 \ 0, 1), (1, 0), I(2), I(2), 1, 0.7, sqrt(0.7), I(2), lly[1..2], (8, 7 \ 1, 1 \ 1, 1), 2)
*M.p[12] = 0
*M.p[26] = 1
*M.p[40] = 2
M.p[39] = &ss_list(2, 1, 1)
*M.p[32] = J(1, 2, 0)
F = ss_filt((0, 1 \ 0, 0), I(2), 1)
sc = J(2, 2, 0)
(*M.p[37])[1] = &sc
_ss_evalfilter_u(M, F, 1, J(2, 1, 0), sc)
M = ss_model(0, 0.6, 1, 1, 1.3, J(1, 0, 0), J(0, 0, 0), 0, sqrt(1.3), ary, (1 \ 1 \ 1), 1)
F = ss_filt(0, sqrt(1.3 / (1 - 0.36)), 1)
ll = J(10, 1, 0)
_ss_evalfilter_u(M, F, 1, ll, ll)
L = J(4, 1, NULL)
for (i = 1; i <= 4; i++) L[i] = &hess_entry(0, hh[i], hq[i], 0, lly)
(*L[3])[2] = (*L[1])[2]
_ss_hessian_u(L, 2)
for (i = 1; i <= 4; i++) L[i] = &hess_entry(0, hh[i], hq[i], 0, lly)
(*L[4])[4] = (*L[2])[4]
_ss_hessian_u(L, 2)
M = ss_model(0, m2T, (1, 0), I(2), m2Q, 1, 0.5, sqrt(0.5), m2Qf, lly[1..5], (1 \ 1 \ 1), 1)
a = (0.1 \ 0.2)
_ss_F_u(M, a, a)
N = J(4, 1, NULL)
for (i = 1; i <= 4; i++) N[i] = &nls_entry(0.2 + (i - 2.5) * 1e-3, m2T, m2a1, sys)
(*N[4])[3] = (*N[1])[3]
_ss_nls_omp(N, 2)
/* the members that are not read may hold anything, a result among them */
M = ss_model(0, 1, 1, 1, 0.3, 1, 0.7, sqrt(0.7), sqrt(0.3), lly, (8, 7 \ 1, 1 \ 1, 1), 1)
F = ss_filt(0.5, sqrt(10), 1)
ll = J(12, 1, 0)
M.p[2] = &ll
M.p[51] = &F
_ss_evalfilter_u(M, F, 0, ll), near(ll, llwant, 1e-10)
/* concentrated copies in the parallel evaluations: as the filter gives them by itself; a copy whose filter has another state column count than the first is refused */
pointer colvector conc_entry(real scalar q, real matrix y) {
	pointer colvector e
	struct ssm scalar M
	M = ss_model(2, 1, 1, 1, q, 1, 1, 1, sqrt(q), y, (7 \ 1 \ 1), 1)
	*M.p[12] = 0
	e = J(4, 1, NULL)
	e[1] = &M
	e[2] = &ss_filt(0.5, sqrt(10), 1)
	e[3] = &J(1, 1, 0)
	e[4] = &J(1, 1, 0)
	return(e)
}
L = (&conc_entry(0.4 + 1e-4, lly) \ &conc_entry(0.4 - 1e-4, lly))
_ss_hessian_u(L, 1)
M = ss_model(2, 1, 1, 1, 0.4 + 1e-4, 1, 1, 1, sqrt(0.4 + 1e-4), lly, (7 \ 1 \ 1), 1)
*M.p[12] = 0
F = ss_filt(0.5, sqrt(10), 1)
ll = 0
sc = 0
_ss_evalfilter_u(M, F, 1, ll, sc), ll == *(*L[1])[3], sc == *(*L[1])[4]
L[2] = &conc_entry(0.4 - 1e-4, lly)
set_entry(*L[2], 2, ss_filt((0.5, 1), 0, 1))
_ss_hessian_u(L, 1)
end
quietly set processors `=min(8, c(processors_max))'
kavu
hess_fives(0, 0, hh, hq, lly), hess_fives(0, 1, hh, hq, lly), hess_fives(1, 1, hh, hq, lly)
end
quietly set processors 1
