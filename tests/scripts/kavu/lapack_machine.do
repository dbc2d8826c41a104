* LA_DLAMCH() for every letter against the IEEE double constants,
* LA_DGBMV() against the product with the full matrix, and
* SPMATbandedmultfull() on a tridiagonal matrix.
kavu
/* machine constants: upper and lower case */
c = J(3, 3, 0)
want = (2, 1.0X-35, 1024, -1021, 53, 1.fffffffffffffX+3ff, 1.0X-34, 1, 1.0X-3fe, 1.0X-3fe)
ok = J(1, 10, 0)
L = ("B", "E", "L", "M", "N", "O", "P", "R", "S", "U")
for (k = 1; k <= 10; k++) {
	LA_DLAMCH(L[k], c)
	ok[k] = c == want[k]
	LA_DLAMCH(strlower(L[k]), c)
	ok[k] = ok[k] & c == want[k]
}
ok, rows(c), cols(c)
LA_DLAMCH("e", c)
c == 2^-53
LA_DLAMCH("Q", c)
LA_DLAMCH("EE", c)
LA_DLAMCH(1, c)
/* a tridiagonal matrix in banded storage: superdiagonal, diagonal,
   subdiagonal */
A = (2, 1, 0, 0 \ -1, 3, 1, 0 \ 0, -2, 4, 1 \ 0, 0, -3, 5)
S = (0, 1, 1, 1 \ 2, 3, 4, 5 \ -1, -2, -3, 0)
SPMATbandedmultfull(S, 1, 1, I(4)) == A
B = (1, 2 \ 0, 1 \ -1, 3 \ 2, 0.5)
SPMATbandedmultfull(S, 1, 1, B) == A * B, S == (0, 1, 1, 1 \ 2, 3, 4, 5 \ -1, -2, -3, 0)
R = SPMATbandedmultfull(S, 1, 1, J(4, 0, 0))
rows(R), cols(R)
SPMATbandedmultfull(S, ., 1, B)
SPMATbandedmultfull(S, 0, 1, B)
SPMATbandedmultfull(S, 1, 1, B[1..3, .])
SPMATbandedmultfull(S, 1, 1, "b")
SPMATbandedmultfull(S, (1, 1), 1, B)
/* the banded product: y := alpha op(A) x + beta y */
x = (1, -1, 2, 0.5)
y = (1, 1, 1, 1)
LA_DGBMV("N", 4, ., 1, 1, 2, S', ., x, 1, 0.5, y, 1)
y == (2 * A * x' + 0.5 * J(4, 1, 1))'
y = (1, 1, 1, 1)
LA_DGBMV("t", 4, ., 1, 1, 1, S', ., x, 1, 0, y, 1)
y == (A' * x')'
/* strided vectors: every second element, and a negative stride */
X = (1, 9, -1, 9, 2, 9, 0.5)
Y = J(2, 4, 7)
LA_DGBMV("N", 4, ., 1, 1, 1, S', ., X, 2, 0, Y, 2)
Y == (A[1, .] * x', 7, A[2, .] * x', 7 \ A[3, .] * x', 7, A[4, .] * x', 7)
y = J(1, 4, 0)
LA_DGBMV("N", 4, ., 1, 1, 1, S', ., x, -1, 0, y, -1)
y == (A[(4, 3, 2, 1), (4, 3, 2, 1)] * x')'
/* M missing: the routine refuses it and leaves Y as it was */
y = (1, 2, 3, 4)
LA_DGBMV("N", ., ., 1, 1, 1, S', ., x, 1, 0, y, 1)
y
/* faults: X or Y too short for the stride, a zero or missing increment,
   KL missing, A of the wrong shape, Y and X one value */
LA_DGBMV("N", 4, ., 1, 1, 1, S', ., x, 2, 0, y, 1)
LA_DGBMV("N", 4, ., 1, 1, 1, S', ., x, 1, 0, y[1..3], 1)
LA_DGBMV("N", 4, ., 1, 1, 1, S', ., x, 0, 0, y, 1)
LA_DGBMV("N", 4, ., 1, 1, 1, S', ., x, 1, 0, y, .)
LA_DGBMV("N", 4, ., ., 1, 1, S', ., x, 1, 0, y, 1)
LA_DGBMV("N", 4, 3, 1, 1, 1, S', ., x, 1, 0, y, 1)
LA_DGBMV("N", 4, ., 1, 1, 1, S', 2, x, 1, 0, y, 1)
LA_DGBMV("N", 4, ., 1, 1, 1, S', ., y, 1, 0, y, 1)
LA_DGBMV("N", 4, ., 1, 1, 1, S', ., J(0, 4, 0), 1, 0, y, 1)
end
