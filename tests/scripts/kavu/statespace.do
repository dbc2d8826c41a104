* The square-root Kalman filter built-ins: log likelihoods and scores of a
* local-level model, an AR(1), a two-state two-series model with an
* exogenous variable, a diffuse start with its collapse in every method,
* checked against statsmodels and the recursions of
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
/* faults: scores asked for without the matrix, ll of the wrong length, a score matrix of the wrong shape, a bad guard, not a struct */
M = ss_model(0, 1, 1, 1, 0.3, 1, 0.7, sqrt(0.7), sqrt(0.3), lly, (8, 7 \ 1, 1 \ 1, 1), 1)
F = ss_filt(0.5, sqrt(10), 1)
_ss_evalfilter_u(M, F, 2, J(12, 1, 0))
_ss_evalfilter_u(M, F, 0, J(11, 1, 0))
_ss_evalfilter_u(M, F, 1, J(12, 1, 0), J(12, 1, 0))
*F.p[19] = 0
_ss_evalfilter_u(M, F, 0, J(12, 1, 0))
_ss_evalfilter_u(1, F, 0, J(12, 1, 0))
end
