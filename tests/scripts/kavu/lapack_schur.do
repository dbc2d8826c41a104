* The LA_* built-ins around the Schur factorization (xGEES, xTRSEN,
* xTREVC) and inverse iteration on Hessenberg matrices (xHSEIN), checked
* against scipy.linalg (lapack_schur.inc, tests/ref/kbi_lapack_ref.py) by
* invariants such as Z T Z' = A and eigenvalue sets.
quietly include lapack_schur.inc
kavu
/* the real Schur form: Z T Z' = A with the eigenvalues of A; SORT, SELECT
   and BWORK are never read */
A = A4'
vs = J(4, 4, 0)
sdim = wr = wi = work = info = .
srt = "S"
sel = 7
bw = "b"
LA_DGEES("V", srt, sel, ., A, ., sdim, wr, wi, vs, ., work, ., bw, info)
LA_DGEES("V", srt, sel, ., A, ., sdim, wr, wi, vs, ., work, work[1], bw, info)
T = A'
E = (wr \ wi)'
mreldif(vs' * T * vs, A4) < 1e-12, mreldif(E[order(E, (1, 2)), .], EV4) < 1e-12, sdim, info
T[3, 1], T[4, 1], T[4, 2], sel
srt, bw
/* without Schur vectors VS is made N x 1 */
A = A4'
vs = J(3, 3, 0)
LA_DGEES("N", "N", ., ., A, ., sdim, wr, wi, vs, 50, work, 40, ., info)
rows(vs), cols(vs), info
/* faults: a VS of the wrong shape (left as it was), LDA a string, a
   lower-case letter */
A = A4'
vs = J(3, 4, 5)
LA_DGEES("V", "N", ., ., A, ., sdim, wr, wi, vs, ., work, 40, ., info)
vs == J(3, 4, 5)
LA_DGEES("N", "N", ., ., A, "4", sdim, wr, wi, vs, ., work, 40, ., info)
LA_DGEES("v", "N", ., ., A, ., sdim, wr, wi, vs, ., work, 40, ., info)
LA_DGEES("V", "N", ., ., A, ., sdim, wr, wi, A, ., work, 40, ., info)
/* the complex twin */
Cm = C(C3re, C3im)
A = Cm
_flopin(A)
vs = C(J(3, 3, 0))
w = rwork = .
LA_ZGEES("V", "N", ., ., A, ., sdim, w, vs, ., work, 40, rwork, ., info)
_flopout(A)
_flopout(vs)
_flopout(w)
E = (Re(w), Im(w))
mreldif(vs * A * vs', Cm) < 1e-12, mreldif(E[order(E, (1, 2)), .], EVC3) < 1e-12, A[2, 1] == 0, cols(rwork), sdim, info
A = Cm
_flopin(A)
LA_ZGEES("N", "N", ., ., A, "3", sdim, w, vs, ., work, 40, rwork, ., info)
LA_ZGEES("V", "N", ., ., A, ., sdim, w, J(2, 3, C(0)), ., work, 40, rwork, ., info)
/* reordering: the second complex pair of A4 moved to the front, with its
   condition estimates, against the same reordering in scipy */
T = T4'
Q = Z4'
sel = (0, 0, ., 2)
wr = wi = m = s = sep = work = iwork = .
LA_DTRSEN("B", "V", sel, ., T, ., Q, ., wr, wi, m, s, sep, work, 0, iwork, 0, info)
rows(work), cols(work), rows(iwork), cols(iwork), work[1] >= 8, iwork[1] >= 4, sel, info
LA_DTRSEN("B", "V", sel, ., T, ., Q, ., wr, wi, m, s, sep, work, work[1], iwork, iwork[1], info)
mreldif(T', TS4) < 1e-10, mreldif(Q', QS4) < 1e-10, mreldif((wr \ wi), WS4) < 1e-12, mreldif((m, s, sep), MSS4) < 1e-8, sel, info
mreldif(Q' * T' * Q, A4) < 1e-12
/* COMPQ "N": Q is not examined; the eigenvalue clusters leading */
T = T4'
Q = J(0, 0, 0)
LA_DTRSEN("N", "N", (0, 0, 0.4, 0), ., T, ., Q, 9, wr, wi, m, s, sep, work, 16, iwork, 8, info)
mreldif(T', TS4) < 1e-10, rows(Q), m, info
/* faults: SELECT of the wrong shape or type, an IWORK that cannot take
   the routine's answer */
LA_DTRSEN("N", "N", (0, 0, 1), ., T, ., Q, 9, wr, wi, m, s, sep, work, 16, iwork, 8, info)
LA_DTRSEN("N", "N", (0 \ 0 \ 1 \ 1), ., T, ., Q, 9, wr, wi, m, s, sep, work, 16, iwork, 8, info)
LA_DTRSEN("N", "N", ("0", "0", "1", "1"), ., T, ., Q, 9, wr, wi, m, s, sep, work, 16, iwork, 8, info)
iwork = "x"
LA_DTRSEN("N", "N", (0, 0, 1, 1), ., T, ., Q, 9, wr, wi, m, s, sep, work, 16, iwork, 8, info)
iwork = J(1, 0, 0)
LA_DTRSEN("N", "N", (0, 0, 1, 1), ., T, ., Q, 9, wr, wi, m, s, sep, work, 16, iwork, 8, info)
iwork = J(1, 8, 0)
Q = Z4'
LA_DTRSEN("B", "V", (0, 0, 1, 1), ., T, ., Q, ., wr, wi, m, s, sep, work, 1, iwork, 8, info)
info
/* the complex twin */
T = C(TC3re, TC3im)
Q = C(ZC3re, ZC3im)
_flopin(T)
_flopin(Q)
w = .
LA_ZTRSEN("B", "V", (0, 0, 1), ., T, ., Q, ., w, m, s, sep, work, 8, info)
_flopout(T)
_flopout(Q)
_flopout(w)
mreldif(T, C(TSC3re, TSC3im)) < 1e-10, mreldif(Q, C(QSC3re, QSC3im)) < 1e-10, mreldif(conj(w)', C(WSC3re, WSC3im)) < 1e-12
mreldif((m, s, sep), MSSC3) < 1e-8, mreldif(Q * T * Q', Cm) < 1e-12, info
/* eigenvectors of the triangular factor, back-transformed by the Schur
   vectors: B4 X = X diag(WR) */
A = B4'
vs = J(4, 4, 0)
LA_DGEES("V", "N", ., ., A, ., sdim, wr, wi, vs, ., work, 40, ., info)
work = "w"
LA_DTREVC("R", "B", J(1, 4, 0), ., A, ., J(1, 1, 0), 1, vs, 4, 4, m, work, info)
E = wr'
mreldif(B4 * vs', vs' :* wr) < 1e-12, mreldif(E[order(E, 1)], EVB4[., 1]) < 1e-12, m, rows(work), cols(work), info
/* SIDE "R" passes LDVL as it is: missing is refused by the routine; a
   missing MM fails the shape of VR */
LA_DTREVC("R", "A", J(1, 4, 0), ., A, ., J(1, 1, 0), ., vs, 4, 4, m, work, info)
LA_DTREVC("R", "A", J(1, 4, 0), ., A, ., J(1, 1, 0), 1, vs, 4, ., m, work, info)
LA_DTREVC("R", "A", J(1, 4, 0), ., A, ., J(0, 1, 0), 1, vs, 4, 4, m, work, info)
LA_DTREVC("L", "A", J(1, 4, 0), ., A, ., J(3, 4, 0), 4, vs, 4, 4, m, work, info)
/* the complex twin, and selected vectors of the triangular factor */
A = Cm
_flopin(A)
vs = C(J(3, 3, 0))
LA_ZGEES("V", "N", ., ., A, ., sdim, w, vs, ., work, 40, rwork, ., info)
T = A
LA_ZTREVC("R", "B", J(1, 3, 0), ., A, ., C(0), 1, vs, 3, 3, m, work, rwork, info)
_flopout(vs)
_flopout(w)
mreldif(Cm * vs, vs :* conj(w)') < 1e-12, m, eltype(work) == "complex", cols(work), cols(rwork), info
X = C(J(1, 3, 0))
LA_ZTREVC("R", "S", (0, 1, 0), ., T, ., C(0), 1, X, 3, 1, m, work, rwork, info)
_flopout(T)
_flopout(X)
mreldif(T * X, X * w[2]) < 1e-12, m, info
/* inverse iteration on the Hessenberg form of B4 for the first and the
   third eigenvalue */
A = B4'
tau = .
LA_DGEHRD(., 1, 4, A, ., tau, work, 64, info)
H = A'
for (i = 3; i <= 4; i++) for (j = 1; j <= i - 2; j++) H[i, j] = 0
A = H'
LA_DHSEQR("E", "N", ., 1, 4, A, ., wr, wi, J(4, 1, 0), ., work, 64, info)
sel = (2, 0, ., 0)
vr = J(2, 4, 0)
m = work = fl = fr = .
LA_DHSEIN("R", "Q", "N", sel, ., H', ., wr, wi, J(1, 1, 0), 1, vr, 4, 2, m, work, fl, fr, info)
mreldif(H * vr', vr' :* wr[(1, 3)]) < 1e-12, sel, m, fr, cols(work), info
LA_DHSEIN("B", "Q", "N", sel, ., H', ., wr, wi, J(1, 1, 0), 1, J(3, 3, 0), 4, 2, m, work, fl, fr, info)
LA_DHSEIN("R", "Q", "N", (1, 0, 0), ., H', ., wr, wi, J(1, 1, 0), 1, vr, 4, 2, m, work, fl, fr, info)
LA_DHSEIN("R", "Q", "N", sel, ., H', ., wr, wi[1..3], J(1, 1, 0), 1, vr, 4, 2, m, work, fl, fr, info)
/* the complex twin */
A = Cm
_flopin(A)
LA_ZGEHRD(., 1, 3, A, ., tau, work, 64, info)
_flopout(A)
A[3, 1] = 0
H = A
_flopin(A)
LA_ZHSEQR("E", "N", ., 1, 3, A, ., w, C(J(3, 1, 0)), ., work, 64, info)
_flopin(H)
X = C(J(1, 3, 0))
LA_ZHSEIN("R", "Q", "N", (0, 1, 0), ., H, ., w, C(0), 1, X, 3, 1, m, work, rwork, fl, fr, info)
_flopout(H)
_flopout(X)
_flopout(w)
mreldif(H * X, X * w[2]) < 1e-12, m, cols(work), cols(rwork), info
end
