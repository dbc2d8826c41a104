* The diffuse start of the state-space filter: a local linear trend with
* both states diffuse, with only its slope diffuse (the first observation
* carries nothing on it, so the collapse waits for the second), method 1's
* alternative determinant, an augmented start with no diffuse direction, a
* rank-deficient S, and a run that ends without a collapse; against the
* augmented filter of tests/ref/kbi_statespace_diffuse_ref.py
* (statespace_diffuse.inc).
quietly include statespace_diffuse.inc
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
/* the trend observed with noise; d directions in the augmented columns cols, I state columns */
struct ssm scalar trend(real scalar meth, real matrix T, real scalar d, real matrix cols, real scalar I, real matrix tWV, real matrix y) {
	struct ssm scalar M
	M = ss_model(meth, T, (1, 0), I(2), (0.3, 0 \ 0, 0.1), 1, 0.7, sqrt(0.7), tWV, y, (7 \ 1 \ 1), I)
	*M.p[12] = 0
	*M.p[26] = d
	*M.p[40] = cols
	M.p[39] = &ss_list(1, d, d)
	*M.p[32] = J(d, 1, 0)
	return(M)
}
/* the run's result, the likelihood against want, the collapse observation, member 40, the state columns and the phase */
real rowvector run(struct ssm scalar M, struct ssm scalar F, real matrix want) {
	real matrix ll
	real scalar rc
	ll = J(rows(want), 1, 0)
	rc = _ss_evalfilter_u(M, F, 0, ll)
	return((rc, near(ll, want, 1e-12), *M.p[53], colsum(*M.p[40]), cols(*F.p[16]), *F.p[1]))
}
T = (1, 1 \ 0, 1)
/* both states diffuse: the collapse after two observations, w = L^-1 s and L kept, member 40 down by 1 */
M = trend(0, T, 2, (2 \ 3), 3, tWV, ty)
F = ss_filt((0, 1, 0 \ 0, 0, 1), J(2, 2, 0), 1)
run(M, F, bothll), near(*M.p[15], bothw, 1e-12), near(*M.p[33], bothL, 1e-12), bothcoll
*M.p[40]
M = trend(1, T, 2, (2 \ 3), 3, tWV, ty)
F = ss_filt((0, 1, 0 \ 0, 0, 1), J(2, 2, 0), 1)
run(M, F, bothll)
M = trend(2, T, 2, (2 \ 3), 3, tWV, ty)
F = ss_filt((0, 1, 0 \ 0, 0, 1), J(2, 2, 0), 1)
run(M, F, bothll2), near(*M.p[54], bothsigma2, 1e-12)
/* only the slope diffuse (column 3, the level's column 2 zero): the first observation is not counted */
M = trend(0, T, 1, 3, 3, tWV, ty)
F = ss_filt((0, 0, 0 \ 0, 0, 1), (sqrt(2), 0 \ 0, 0), 1)
run(M, F, slopell), slopecoll
M = trend(2, T, 1, 3, 3, tWV, ty)
F = ss_filt((0, 0, 0 \ 0, 0, 1), (sqrt(2), 0 \ 0, 0), 1)
run(M, F, slopell2), near(*M.p[54], slopesigma2, 1e-12)
/* method 1 with member 12 set: -0.5 log det(I + Phi E), S at state position 2 */
M = trend(1, T, 1, 3, 3, tWV, ty)
*M.p[12] = 1
*M.p[50] = slopephi
M.p[52] = &ss_list(1, 2, 2)
F = ss_filt((0, 0, 0 \ 0, 0, 1), (sqrt(2), 0 \ 0, 0), 1)
run(M, F, slopealt)
/* two state columns, no diffuse direction: the ordinary filter from the first observation; result 1 in methods 0 and 1 with the terms written, the concentrated value in method 2 */
M = trend(0, T, 0, J(0, 1, 0), 2, tWV, ty)
F = ss_filt((0.5, 0 \ 0.1, 0), nodP1f, 1)
run(M, F, nodll)
M = trend(2, T, 0, J(0, 1, 0), 2, tWV, ty)
F = ss_filt((0.5, 0 \ 0.1, 0), nodP1f, 1)
run(M, F, nodll2), near(*M.p[54], nodsigma2, 1e-12)
/* the second state never observed, both diffuse: S of rank 1 fails without scores and is taken with them */
M = trend(0, I(2), 2, (2 \ 3), 3, tWV, ty)
F = ss_filt((0, 1, 0 \ 0, 0, 1), J(2, 2, 0), 1)
_ss_evalfilter_u(M, F, 0, J(12, 1, 0)), *F.p[1]
M = trend(0, I(2), 2, (2 \ 3), 3, tWV, ty)
F = ss_filt((0, 1, 0 \ 0, 0, 1), J(2, 2, 0), 1)
_ss_evalfilter_u(M, F, 1, J(12, 1, 0), J(12, 1, 0)), *F.p[1], (*M.p[33])[2, 2]
/* never identified with member 53 at 0: no collapse, the run ends in the diffuse phase and the finishing step adds nothing for the template's 0 x 0 copies, whatever d, with scores and with the alternative determinant (member 40 = c, not decreased: 3 lies outside the states, so all missing); members 15 and 33 stay those copies; method 2 has no scale (result 1) */
real rowvector never(real scalar meth, real scalar d, real scalar c, real scalar alt, real scalar todo, real matrix tWV, real matrix y, real matrix want) {
	struct ssm scalar M, F
	real matrix ll
	real scalar rc
	M = trend(meth, I(2), d, J(d, 1, c), 3, tWV, y)
	*M.p[53] = 0
	if (alt) {
		*M.p[12] = 1
		*M.p[50] = I(2)
		M.p[52] = &ss_list(1, 2, 2)
	}
	if (meth == 2) *M.p[56] = 0
	F = ss_filt((0, 0, 0 \ 0, 0, 1), (1, 0 \ 0, 0), 1)
	ll = J(rows(want), 1, 0)
	rc = _ss_evalfilter_u(M, F, todo, ll, J(rows(want), 1, 0))
	if (meth != 2) ll = near(ll, want, 1e-12) + 10 * (ll == J(rows(want), 1, .))
	return((rc, ll, *F.p[1], rows(*M.p[15]), rows(*M.p[33])))
}
never(0, 1, 3, 0, 0, tWV, ty, neverll) \ never(0, 3, 3, 0, 0, tWV, ty, neverll) \ never(0, 2000, 3, 0, 0, tWV, ty, neverll) \ never(1, 1, 2, 1, 0, tWV, ty, neverll) \ never(1, 3, 3, 1, 0, tWV, ty, neverll) \ never(0, 3, 3, 0, 1, tWV, ty, neverll) \ never(1, 2, 2, 1, 1, tWV, ty, neverll) \ never(2, 3, 3, 0, 0, tWV, ty, 0)
/* the same in the parallel evaluations, which finish each copy the same way */
pointer colvector never_entry(real scalar d, real matrix tWV, real matrix y) {
	pointer colvector e
	struct ssm scalar M, F
	M = trend(0, I(2), d, J(d, 1, 3), 3, tWV, y)
	*M.p[53] = 0
	F = ss_filt((0, 0, 0 \ 0, 0, 1), (1, 0 \ 0, 0), 1)
	e = J(4, 1, NULL)
	e[1] = &M
	e[2] = &F
	e[3] = &J(12, 1, 0)
	e[4] = &J(12, 1, 0)
	return(e)
}
L = (&never_entry(3, tWV, ty) \ &never_entry(2000, tWV, ty))
_ss_hessian_u(L, 1), near(*(*L[1])[3], neverll, 1e-12), near(*(*L[2])[3], neverll, 1e-12)
end
