* The LA_* built-ins of the standard eigenvalue problem on matrices in
* LAPACK's column order: the argument frame on LA_DGEEV(), then each member
* checked against scipy.linalg (lapack_eigen.inc, tests/ref/kbi_lapack_ref.py)
* by eigenvalue sets and invariants such as Q H Q' = A.
quietly include lapack_eigen.inc
kavu
/* A = (4, 1 \ 2, 3) in column order is A' */
A = (4, 1 \ 2, 3)'
wr = wi = vl = vr = work = info = .
LA_DGEEV("N", "N", ., A, ., wr, wi, vl, 1, vr, 1, work, ., info)
LA_DGEEV("N", "N", ., A, ., wr, wi, vl, 1, vr, 1, work, work[1], info)
E = wr'
mreldif(E[order(E, 1)], (2 \ 5)) < 1e-14, wi, info
/* N and LDA missing or negative take the rows and the columns of A */
A = (1, 2, 0, 0, 1 \ 0, 3, 1, 0, 0 \ 1, 0, 2, 1, 0 \ 0, 0, 1, 4, 1 \ 2, 0, 0, 1, 5)
LA_DGEEV("N", "N", -3, A, ., wr, wi, vl, 1, vr, 1, work, 50, info)
rows(wr), cols(wr), info
/* a flopped A of 4 rows and 6 columns: LDA 6 */
A = (A4', J(4, 2, 99))
LA_DGEEV("N", "N", 4, A, ., wr, wi, vl, 1, vr, 1, work, 50, info)
E = (wr \ wi)'
info, mreldif(E[order(E, (1, 2)), .], EV4) < 1e-12, A[., 5..6] == J(4, 2, 99)
A = (A4', J(4, 2, 99))
LA_DGEEV("N", "N", 4, A, 5, wr, wi, vl, 1, vr, 1, work, 50, info)
LA_DGEEV("N", "N", 3, A, 6, wr, wi, vl, 1, vr, 1, work, 50, info)
/* the main matrix: empty, string, complex */
LA_DGEEV("N", "N", ., J(0, 2, 0), ., wr, wi, vl, 1, vr, 1, work, 50, info)
LA_DGEEV("N", "N", ., "a", ., wr, wi, vl, 1, vr, 1, work, 50, info)
LA_DGEEV("N", "N", ., C(1, 1), ., wr, wi, vl, 1, vr, 1, work, 50, info)
/* option letters: lower case, two letters, empty, a number */
A = (4, 1 \ 2, 3)'
LA_DGEEV("n", "N", ., A, ., wr, wi, vl, 1, vr, 1, work, 50, info)
LA_DGEEV("NV", "N", ., A, ., wr, wi, vl, 1, vr, 1, work, 50, info)
LA_DGEEV("N", "", ., A, ., wr, wi, vl, 1, vr, 1, work, 50, info)
LA_DGEEV(1, "N", ., A, ., wr, wi, vl, 1, vr, 1, work, 50, info)
/* N a string: a report for 3 */
LA_DGEEV("N", "N", "2", A, ., wr, wi, vl, 1, vr, 1, work, 50, info)
/* LWORK 0, -5 or missing: a query, WORK 1 x 1 holding at least 3N */
for (k = 1; k <= 3; k++) {
	work = J(2, 2, 0)
	LA_DGEEV("N", "N", ., A, ., wr, wi, vl, 1, vr, 1, work, (0, -5, .)[k], info)
	rows(work), cols(work), work >= 6, info
}
/* LWORK below the minimum: LAPACK refuses it, INFO -13 */
LA_DGEEV("N", "N", ., A, ., wr, wi, vl, 1, vr, 1, work, 1, info)
info, cols(work)
/* LDVL 0: LAPACK refuses it; a negative LDVL cannot make VL */
LA_DGEEV("N", "N", ., A, ., wr, wi, vl, 0, vr, 1, work, 50, info)
rows(vl), cols(vl)
LA_DGEEV("N", "N", ., A, ., wr, wi, vl, -1, vr, 1, work, 50, info)
/* outputs of another shape or type are remade; an error in the middle
   leaves the outputs before it made */
wr = J(3, 3, 0)
wi = "x"
vl = .
LA_DGEEV("N", "N", ., A, ., wr, wi, vl, 2, vr, (1, 2), work, 50, info)
rows(wr), cols(wr), eltype(wi) == "real", cols(wi), rows(vl), cols(vl)
/* one value in two array positions */
LA_DGEEV("N", "V", ., A, ., wr, wi, A, 2, vr, 2, work, 50, info)
LA_DGEEV("N", "N", ., A, ., wr, wr, vl, 1, vr, 1, work, 50, info)
A
/* left and right eigenvectors: A VR = VR diag(WR), VL' A = diag(WR) VL' */
A = (4, 1 \ 2, 3)'
LA_DGEEV("V", "V", ., A, ., wr, wi, vl, 2, vr, 2, work, 50, info)
A0 = (4, 1 \ 2, 3)
mreldif(A0 * vr', vr' :* wr) < 1e-14, mreldif(vl * A0, wr' :* vl) < 1e-14, info
/* eigenvalues of two complex pairs */
A = A4'
LA_DGEEV("N", "V", ., A, ., wr, wi, vl, 1, vr, 4, work, 50, info)
E = (wr \ wi)'
mreldif(E[order(E, (1, 2)), .], EV4) < 1e-12, info
/* the complex twin */
Cm = C(C3re, C3im)
A = Cm
_flopin(A)
w = vl = vr = work = rwork = .
LA_ZGEEV("V", "V", ., A, ., w, vl, 3, vr, 3, work, ., rwork, info)
LA_ZGEEV("V", "V", ., A, ., w, vl, 3, vr, 3, work, Re(work), rwork, info)
eltype(w) == "complex", rows(rwork), cols(rwork), info
_flopout(w)
_flopout(vr)
_flopout(vl)
E = (Re(w), Im(w))
mreldif(E[order(E, (1, 2)), .], EVC3) < 1e-12
mreldif(Cm * vr, vr :* conj(w)') < 1e-12, mreldif(vl' * Cm, conj(w) :* vl') < 1e-12
LA_ZGEEV("N", "N", "3", A, ., w, vl, 1, vr, 1, work, ., rwork, info)
LA_ZGEEV("N", "N", ., (4, 1 \ 2, 3), ., w, vl, 1, vr, 1, work, ., rwork, info)
/* balancing with permutation and scaling */
A = B4'
ilo = ihi = 0
scale = .
LA_DGEBAL("B", ., A, ., ilo, ihi, scale, info)
mreldif(A', B4bal) < 1e-14, (ilo, ihi) == B4lohi, mreldif(scale, B4scale) < 1e-14, info
ilo = J(0, 0, 0)
LA_DGEBAL("B", ., A, ., ilo, ihi, scale, info)
ilo = 0
ihi = "1"
LA_DGEBAL("B", ., A, ., ilo, ihi, scale, info)
Cb = C(C3re, C3im)
for (i = 2; i <= 3; i++) {
	Cb[i, .] = Cb[i, .] * (100, 10000)[i - 1]
	Cb[., i] = Cb[., i] / (100, 10000)[i - 1]
}
_flopin(Cb)
ihi = 0
LA_ZGEBAL("B", ., Cb, ., ilo, ihi, scale, info)
_flopout(Cb)
mreldif(Cb, C(C3balre, C3balim)) < 1e-14, (ilo, ihi) == C3lohi, mreldif(scale, C3scale) < 1e-14, info
/* back-transformation: eigenvectors of the balanced B4 become B4's */
A = B4'
LA_DGEBAL("B", ., A, ., ilo, ihi, scale, info)
LA_DGEEV("N", "V", ., A, ., wr, wi, vl, 1, vr, 4, work, 50, info)
LA_DGEBAK("B", "R", ., ilo, ihi, scale, ., vr, ., info)
E = wr'
mreldif(B4 * vr', vr' :* wr) < 1e-12, mreldif(E[order(E, 1)], EVB4[., 1]) < 1e-12, info
LA_DGEBAK("B", "R", ., ilo, ihi, scale, 3, vr, ., info)
LA_DGEBAK("B", "R", ., ilo, ihi, scale, ., vr, 3, info)
/* Hessenberg form and its orthogonal factor */
A = A4'
tau = .
LA_DGEHRD(., 1, 4, A, ., tau, work, ., info)
LA_DGEHRD(., 1, 4, A, ., tau, work, work[1], info)
H = A'
for (i = 3; i <= 4; i++) for (j = 1; j <= i - 2; j++) H[i, j] = 0
LA_DORGHR(., 1, 4, A, ., tau, work, 64, info)
Q = A'
mreldif(H, H4) < 1e-12, mreldif(Q, Q4) < 1e-12, mreldif(Q * H * Q', A4) < 1e-12, cols(tau), info
A = 2
LA_DGEHRD(., 1, 1, A, ., tau, work, 8, info)
rows(tau), cols(tau), info
LA_DORGHR(., 1, 1, A, ., tau, work, 8, info)
LA_DORGHR(., 1, 1, A, ., (1, 2), work, 8, info)
LA_DGEHRD(., 1, 5, A4', ., tau, work, 8, info)
info
A = Cm
_flopin(A)
LA_ZGEHRD(., 1, 3, A, ., tau, work, 64, info)
Hc = A
_flopout(Hc)
Hc[3, 1] = 0
LA_ZUNGHR(., 1, 3, A, ., tau, work, 64, info)
_flopout(A)
eltype(tau) == "complex", mreldif(A * Hc * A', Cm) < 1e-12, mreldif(A' * A, I(3)) < 1e-12, info
/* the Schur form of the Hessenberg form: Z T Z' = A and the eigenvalues */
A = A4'
LA_DGEHRD(., 1, 4, A, ., tau, work, 64, info)
Z = A
LA_DORGHR(., 1, 4, Z, ., tau, work, 64, info)
LA_DHSEQR("S", "V", ., 1, 4, A, ., wr, wi, Z, ., work, 64, info)
T = A'
for (i = 3; i <= 4; i++) for (j = 1; j <= i - 2; j++) T[i, j] = 0
E = (wr \ wi)'
mreldif(Z' * T * Z, A4) < 1e-12, mreldif(Z * Z', I(4)) < 1e-12, mreldif(E[order(E, (1, 2)), .], EV4) < 1e-12, info
/* COMPZ "N" still wants an N-row Z: N x 1 with LDZ missing will do */
A = A4'
LA_DHSEQR("E", "N", ., 1, 4, A, ., wr, wi, J(4, 1, 0), ., work, 64, info)
info
LA_DHSEQR("E", "N", ., 1, 4, A, ., wr, wi, J(0, 1, 0), ., work, 64, info)
LA_DHSEQR("E", "N", ., 1, 4, A, ., wr, wi, J(4, 1, 0), 2, work, 64, info)
LA_DHSEQR("E", "X", ., 1, 4, A, ., wr, wi, J(4, 1, 0), ., work, 64, info)
A = Cm
_flopin(A)
Zc = A
LA_ZGEHRD(., 1, 3, A, ., tau, work, 64, info)
Zc = A
LA_ZUNGHR(., 1, 3, Zc, ., tau, work, 64, info)
LA_ZHSEQR("S", "V", ., 1, 3, A, ., w, Zc, ., work, 64, info)
_flopout(A)
_flopout(Zc)
_flopout(w)
for (i = 2; i <= 3; i++) for (j = 1; j <= i - 1; j++) A[i, j] = 0
E = (Re(w), Im(w))
mreldif(Zc * A * Zc', Cm) < 1e-12, mreldif(E[order(E, (1, 2)), .], EVC3) < 1e-12, info
A = Cm
_flopin(A)
LA_ZHSEQR("E", "N", ., 1, 3, A, ., w, C(J(3, 1, 0)), 2, work, 64, info)
end
