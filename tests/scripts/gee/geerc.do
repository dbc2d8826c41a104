* _GEERC: the working correlation of every structure from its parameters,
* clipping, the band, matrices left alone, and matrices too small for
* what is written or read (refused before R is touched).
matrix R = J(4, 4, 9)
scalar a = 0.35
_GEERC, c(exchan) a(a) r(R) n(4)
matrix list R
* no numeric scalar of that name: 0 off the diagonal
scalar drop a
_GEERC, c(exchan) a(a) r(R) n(4)
matrix list R
matrix R = J(4, 4, 9)
_GEERC, c(indep) a(none) r(R) n(4)
matrix list R
* lag correlations from the first row of A (column 0 is not read)
matrix A = (7, 0.5, 0.25, 0.1)
_GEERC, c(arm) a(A) r(R) n(4)
matrix list R
_GEERC, c(statm) a(A) r(R) n(4) b(3)
matrix list R
_GEERC, c(statm) a(A) r(R) n(4) b(1)
matrix list R
* the elements of A, clipped to -1..1
matrix A = (1, 1.2, 0.3, -0.2 \ 1.2, 1, -1.5, 0.4 \ 0.3, -1.5, 1, 0.6 \ -0.2, 0.4, 0.6, 1)
_GEERC, c(unstr) a(A) r(R) n(4)
matrix list R
_GEERC, c(nonst) a(A) r(R) n(4) b(2)
matrix list R
* without b() the band is empty: the identity
_GEERC, c(nonst) a(A) r(R) n(4)
matrix list R
* only the leading n x n block is written, in both triangles of a full R
matrix R = (11, 12, 13, 14 \ 21, 22, 23, 24 \ 31, 32, 33, 34 \ 41, 42, 43, 44)
_GEERC, c(unstr) a(A) r(R) n(2)
matrix list R
* fixed, a word outside the list, n(0): R stays as it was
matrix R = J(3, 3, 5)
_GEERC, c(fixed) a(A) r(R) n(3)
_GEERC, c(exchangeable) a(A) r(R) n(3)
_GEERC, c(exchan) a(A) r(R) n(0)
matrix list R
* a symmetric R gets its one cell per pair
matrix S = (2, 2 \ 2, 2)
matrix S = S + S'
_GEERC, c(unstr) a(A) r(S) n(2)
matrix list S
* errors: options, absent matrices (also with n(0)), bad names
_GEERC, a(A) r(R) n(3)
_GEERC, c(unstr) r(R) n(3)
_GEERC, c(unstr) a(A) n(3)
_GEERC, c(unstr) a(A) r(R) n(3) bogus
_GEERC, c(unstr) a(A) r(nosuch) n(0)
_GEERC, c(arm) a(nosuch) r(R) n(3)
_GEERC, c(arm) a(A) r(1bad) n(3)
* an R smaller than n x n, an A that does not reach what is read: the
* conformability error, R untouched
matrix R = J(3, 3, 5)
_GEERC, c(exchan) a(a) r(R) n(4)
matrix A1 = (1, 0.5)
_GEERC, c(arm) a(A1) r(R) n(3)
_GEERC, c(statm) a(A1) r(R) n(3) b(3)
matrix A2 = (1, 0.5 \ 0.5, 1)
_GEERC, c(unstr) a(A2) r(R) n(3)
_GEERC, c(nonst) a(A2) r(R) n(3) b(2)
matrix list R
* what is read fits: statm with a band of 2 reads lag 1 only
_GEERC, c(statm) a(A1) r(R) n(3) b(2)
matrix list R
