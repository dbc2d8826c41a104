* The LA_* built-ins of the generalized eigenvalue problem: reduction to
* Hessenberg-triangular form, QZ, eigenvectors, reordering, balancing and
* back-transformation, checked against scipy.linalg (lapack_general.inc,
* tests/ref/kbi_lapack_ref.py) by Q S Z' = A, eigenvalue sets and
* A X diag(beta) = B X diag(alpha).
quietly include lapack_general.inc
kavu
/* Hessenberg-triangular form of (A4, U4): Q H Z' = A4, Q T Z' = U4 */
A = A4'
B = U4'
Q = J(4, 4, 0)
Z = J(4, 4, 0)
info = .
LA_DGGHRD("I", "I", ., 1, 4, A, ., B, ., Q, ., Z, ., info)
mreldif(Q' * A' * Z, A4) < 1e-12, mreldif(Q' * B' * Z, U4) < 1e-12, A[1, 3], A[1, 4], A[2, 4], B[1, 2], info
/* QZ: the generalized Schur form and the eigenvalues */
ar = ai = be = work = .
LA_DHGEQZ("S", "V", "V", ., 1, 4, A, ., B, ., ar, ai, be, Q, ., Z, ., work, ., info)
LA_DHGEQZ("S", "V", "V", ., 1, 4, A, ., B, ., ar, ai, be, Q, ., Z, ., work, work[1], info)
E = ((ar :/ be)', (ai :/ be)')
mreldif(Q' * A' * Z, A4) < 1e-12, mreldif(Q' * B' * Z, U4) < 1e-12, mreldif(E[order(E, (1, 2)), .], EVG4) < 1e-12, info
/* right eigenvectors, back-transformed by Z: A4 X diag(beta) = U4 X diag(alpha) */
X = Z
m = .
LA_DTGEVC("R", "B", J(1, 4, 0), ., A, ., B, ., J(1, 1, 0), 1, X, 4, 4, m, work, info)
mreldif(A4 * X' :* be, U4 * X' :* ar) < 1e-12, m, cols(work), info
/* faults of the QZ step: a lower-case letter, N against H, T's rows, Q's
   columns, an empty Q with COMPQ "N" */
A = A4'
LA_DHGEQZ("e", "N", "N", ., 1, 4, A, ., B, ., ar, ai, be, Q, ., Z, ., work, 64, info)
LA_DHGEQZ("E", "N", "N", 3, 1, 4, A, ., B, ., ar, ai, be, Q, ., Z, ., work, 64, info)
LA_DHGEQZ("E", "N", "N", ., 1, 4, A, ., B[1..3, .], ., ar, ai, be, Q, ., Z, ., work, 64, info)
LA_DHGEQZ("E", "N", "N", ., 1, 4, A, ., B, ., ar, ai, be, Q, 3, Z, ., work, 64, info)
LA_DHGEQZ("E", "N", "N", ., 1, 4, A, ., B, ., ar, ai, be, J(0, 4, 0), ., Z, ., work, 64, info)
LA_DHGEQZ("E", "N", "N", ., 1, 4, A, ., A, ., ar, ai, be, Q, ., Z, ., work, 64, info)
/* reordering the generalized Schur form of scipy's QZ: the last two
   eigenvalues to the front, with the projection norms */
A = AA4'
B = BB4'
Q = QQ4'
Z = ZZ4'
sel = (0, 0, ., 0.4)
pl = pr = dif = iwork = .
LA_DTGSEN(1, 1, 1, sel, ., A, ., B, ., ar, ai, be, Q, ., Z, ., m, pl, pr, dif, work, 0, iwork, 0, info)
rows(work), cols(work), rows(iwork), cols(iwork), info
LA_DTGSEN(1, 1, 1, sel, ., A, ., B, ., ar, ai, be, Q, ., Z, ., m, pl, pr, dif, work, work[1], iwork, iwork[1], info)
mreldif(A', AS4) < 1e-10, mreldif(B', BS4) < 1e-10, mreldif((m, pl, pr), MPP4) < 1e-8, sel, cols(dif), info
mreldif(Q' * A' * Z, A4) < 1e-12, mreldif(Q' * B' * Z, U4) < 1e-12
/* WANTQ 0.5 is false: LDQ goes as 1 and Q's shape is not checked; faults
   of IJOB, LDQ below N and IWORK */
A = AA4'
B = BB4'
LA_DTGSEN(0, 0.5, 0, (0, 0, 1, 1), ., A, ., B, ., ar, ai, be, J(1, 1, 0), 99, J(1, 1, 0), ., m, pl, pr, dif, work, 64, iwork, 16, info)
m, info
LA_DTGSEN(6, 0, 0, (0, 0, 1, 1), ., A, ., B, ., ar, ai, be, Q, ., Z, ., m, pl, pr, dif, work, 64, iwork, 16, info)
LA_DTGSEN(., 0, 0, (0, 0, 1, 1), ., A, ., B, ., ar, ai, be, Q, ., Z, ., m, pl, pr, dif, work, 64, iwork, 16, info)
LA_DTGSEN(0, 1, 0, (0, 0, 1, 1), ., A, ., B, ., ar, ai, be, Q, 3, Z, ., m, pl, pr, dif, work, 64, iwork, 16, info)
LA_DTGSEN(0, 0, 0, (0, 0, 1, 1, 1), ., A, ., B, ., ar, ai, be, Q, ., Z, ., m, pl, pr, dif, work, 64, iwork, 16, info)
LA_DTGSEN(0, 0, 0, (0, 0, 1, 1), ., A, ., B, ., ar, ai, be, Q, ., Z, ., m, pl, pr, dif, work, 64, "i", 16, info)
/* a symmetric-definite pair: real eigenvalues, every eigenvector */
A = S5
B = D5
Q = Z = J(5, 5, 0)
LA_DGGHRD("I", "I", ., 1, 5, A, ., B, ., Q, ., Z, ., info)
LA_DHGEQZ("S", "V", "V", ., 1, 5, A, ., B, ., ar, ai, be, Q, ., Z, ., work, 100, info)
LA_DTGEVC("R", "B", J(1, 5, 0), ., A, ., B, ., J(1, 1, 0), 1, Z, 5, 5, m, work, info)
E = ((ar :/ be)', (ai :/ be)')
mreldif(S5 * Z' :* be, D5 * Z' :* ar) < 1e-12, mreldif(E[order(E, (1, 2)), .], EVS5) < 1e-12, ai == J(1, 5, 0), m, info
LA_DTGEVC("R", "A", J(1, 5, 0), ., A, ., B, ., J(1, 1, 0), 1, Z, 5, ., m, work, info)
LA_DTGEVC("B", "A", J(1, 5, 0), ., A, ., B, ., J(1, 1, 0), 1, Z, 5, 5, m, work, info)
/* balancing by scaling: the balanced pair is diag(LSCALE) (A, B) diag(RSCALE) */
A0 = (1, 100, 1e4 \ 0.01, 1, 100 \ 1e-4, 0.01, 1)
B0 = (2, 1e3, 1e5 \ 0.1, 3, 1e3 \ 1e-3, 0.1, 1)
A = A0'
B = B0'
ilo = ihi = ls = rs = .
LA_DGGBAL("S", ., A, ., B, ., ilo, ihi, ls, rs, work, info)
mreldif(A', ls' :* A0 :* rs) < 1e-14, mreldif(B', ls' :* B0 :* rs) < 1e-14, ls != J(1, 3, 1), ilo, ihi, cols(work), info
/* back-transformation of right eigenvectors: rows of V (LAPACK's) times RSCALE */
V = (1, 2, 3 \ -1, 0.5, 4)
LA_DGGBAK("S", "R", ., 1, 3, ls, rs, ., V, ., info)
mreldif(V, (1, 2, 3 \ -1, 0.5, 4) :* rs) < 1e-15, info
LA_DGGBAK("S", "R", ., 1, 3, ls, rs[1..2], ., V, ., info)
LA_DGGBAK("S", "R", ., 1, 3, ls, rs, 3, V, ., info)
LA_DGGBAL("S", ., A, ., B[1..2, .], ., ilo, ihi, ls, rs, work, info)
/* the complex twins on (C3, U3): reduction, QZ and eigenvectors */
Cm = C(C3re, C3im)
Um = C(U3re, U3im)
A = Cm
B = Um
_flopin(A)
_flopin(B)
Q = Z = C(J(3, 3, 0))
LA_ZGGHRD("I", "I", ., 1, 3, A, ., B, ., Q, ., Z, ., info)
al = rwork = .
LA_ZHGEQZ("S", "V", "V", ., 1, 3, A, ., B, ., al, be, Q, ., Z, ., work, 64, rwork, info)
LA_ZTGEVC("R", "B", J(1, 3, 0), ., A, ., B, ., C(0), 1, Z, 3, 3, m, work, rwork, info)
_flopout(Z)
_flopout(al)
_flopout(be)
E = al :/ be
E = (Re(E), Im(E))
mreldif(Cm * Z :* conj(be)', Um * Z :* conj(al)') < 1e-12, mreldif(E[order(E, (1, 2)), .], EVGC3) < 1e-12, m, cols(rwork), eltype(rwork) == "complex", info
/* the complex balancing pair: scaling only leaves a well-scaled pair alone */
A = Cm
B = Um
_flopin(A)
_flopin(B)
LA_ZGGBAL("P", ., A, ., B, ., ilo, ihi, ls, rs, work, info)
ilo, ihi, info
V = C(J(1, 3, 1))
LA_ZGGBAK("P", "R", ., ilo, ihi, ls, rs, ., V, ., info)
info
/* the complex reordering: the last eigenvalue to the front keeps the pair */
A = Cm
B = Um
_flopin(A)
_flopin(B)
Q = Z = C(J(3, 3, 0))
LA_ZGGHRD("I", "I", ., 1, 3, A, ., B, ., Q, ., Z, ., info)
LA_ZHGEQZ("S", "V", "V", ., 1, 3, A, ., B, ., al, be, Q, ., Z, ., work, 64, rwork, info)
LA_ZTGSEN(0, 1, 1, (0, 0, 1), ., A, ., B, ., al, be, Q, ., Z, ., m, pl, pr, dif, work, 64, iwork, 16, info)
_flopout(A)
_flopout(B)
_flopout(Q)
_flopout(Z)
mreldif(Q * A * Z', Cm) < 1e-12, mreldif(Q * B * Z', Um) < 1e-12, m, info
end
