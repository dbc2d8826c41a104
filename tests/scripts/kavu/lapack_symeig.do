* LA_DSYEVX() and LA_ZHEEVX(): selected eigenvalues by index and by value
* range against scipy.linalg.lapack (lapack_symeig.inc,
* tests/ref/kbi_lapack_ref.py), eigenvectors by S Z = Z diag(W).
quietly include lapack_symeig.inc
kavu
/* the second to fourth eigenvalues: Z is 3 x LDZ, M 3 */
A = S5
m = w = z = work = ifail = info = .
iw = "kept"
LA_DSYEVX("V", "I", "L", ., A, ., "x", "y", 2, 4, 0, m, w, z, ., work, ., iw, ifail, info)
LA_DSYEVX("V", "I", "L", ., A, ., "x", "y", 2, 4, 0, m, w, z, ., work, work[1], iw, ifail, info)
mreldif(w[1..3], WI5) < 1e-12, mreldif(S5 * z', z' :* w[1..3]) < 1e-12, rows(z), cols(z), m, ifail, info
iw
/* the eigenvalues in (1, 4]: Z keeps N rows; JOBZ "N" still makes Z and
   IFAIL, and an LDZ other than the columns of Z reshapes it */
A = S5
z = J(2, 2, 0)
LA_DSYEVX("N", "V", "U", ., A, ., 1, 4, ., ., 0, m, w, z, 7, work, 64, iw, ifail, info)
mreldif(w[1..2], WV5) < 1e-12, m == MV5, rows(z), cols(z), ifail, info
/* every eigenvalue, the bounds not examined */
A = S5
LA_DSYEVX("N", "A", "U", ., A, ., "a", J(0, 0, .), "b", "c", 0, m, w, z, ., work, 64, iw, ifail, info)
m, info
/* faults: ABSTOL not a scalar, a bound of the range in use not real, a
   lower-case letter, LAPACK refusing IU beyond N */
A = S5
LA_DSYEVX("N", "A", "U", ., A, ., ., ., ., ., (0, 0), m, w, z, ., work, 64, iw, ifail, info)
LA_DSYEVX("N", "V", "U", ., A, ., 1, "4", ., ., 0, m, w, z, ., work, 64, iw, ifail, info)
LA_DSYEVX("N", "a", "U", ., A, ., ., ., ., ., 0, m, w, z, ., work, 64, iw, ifail, info)
LA_DSYEVX("N", "I", "U", ., A, ., ., ., 1, 6, 0, m, w, z, ., work, 64, iw, ifail, info)
info
/* the Hermitian twin: the two smallest eigenvalues and their vectors */
Hm = C(H3re, H3im)
A = Hm
_flopin(A)
rwork = .
LA_ZHEEVX("V", "I", "L", ., A, ., ., ., 1, 2, 0, m, w, z, ., work, 64, rwork, iw, ifail, info)
_flopout(z)
mreldif(w[1..2], WH3) < 1e-12, mreldif(Hm * z, z :* w[1..2]) < 1e-12, m, eltype(w) == "real", cols(rwork), info
end
