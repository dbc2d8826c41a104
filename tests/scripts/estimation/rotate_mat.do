* _rotate_mat: a rotated simple structure comes back with its rotation,
* promax powers, and the checks of its input and names.
matrix L0 = (.8, 0 \ .7, 0 \ 0, .6 \ 0, .9)
scalar c = cos(_pi/6)
scalar s = sin(_pi/6)
matrix R = (c, -s \ s, c)
matrix Rt = R'
matrix A = L0 * R
_rotate_mat A LL TT
display (mreldif(LL, L0) < 1e-10) " " (mreldif(TT, Rt) < 1e-10)
display "`: rownames LL' | `: colnames TT'"
* the same with Horst normalisation, and with a variable without loadings
_rotate_mat A LL TT, kaiser
display (mreldif(LL, L0) < 1e-10)
matrix A0 = A \ (0, 0)
matrix W0 = L0 \ (0, 0)
_rotate_mat A0 LL TT, horst
display (mreldif(LL, W0) < 1e-10)
* promax(.5) is promax(1), promax(.) and promax are promax(3)
_rotate_mat A LL TT, promax(.5)
matrix P1 = LL
_rotate_mat A LL TT, promax(1)
display mreldif(P1, LL)
_rotate_mat A LL TT, promax(.)
matrix P1 = LL
_rotate_mat A LL TT, promax
display mreldif(P1, LL)
_rotate_mat A LL TT, promax(3)
display mreldif(P1, LL)
* one column: nothing to rotate
matrix A1 = A[1..4, 1]
_rotate_mat A1 LL TT
display mreldif(LL, A1) " " TT[1,1]
* errors (the names of the results are freed once the inputs are read)
_rotate_mat A A TT
_rotate_mat A LL A
_rotate_mat A LL _b
matrix B = (1, 2, 3, 4 \ 4, 5, 6, 7 \ 7, 8, 9, 1)
_rotate_mat B LL TT
matrix B = (1, . \ 2, 3 \ 4, 5)
_rotate_mat B LL TT
_rotate_mat nosuch LL TT
_rotate_mat A LL TT, factors(2)
display (mreldif(LL, L0) < 1e-10)
* the caller's r() results stand after a rotation, and go with a failure
set obs 5
generate x = _n
quietly summarize x
_rotate_mat A LL TT
display r(mean) " " r(N) " " _result(1)
_rotate_mat A A TT
display r(mean) " " r(N) " " _result(1)
