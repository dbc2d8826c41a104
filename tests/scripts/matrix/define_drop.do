* definitions, element and block assignment, dir, drop, rename
matrix A = 2
version 10: matrix list A
matrix B = .
version 10: matrix list B
version 7: matrix B = .
matrix B = A
matrix colnames A = x
matrix C = A
local c : colnames C
display "`c'"
matrix _b = 1
matrix D = nosuch
matrix define E = 3 4
* element assignment
matrix input M = (1, 2, 3 \ 4, 5, 6 \ 7, 8, 9)
matrix M[2,3] = 60
matrix M[1.4,1] = 10
matrix M[1.5,1] = 40
version 10: matrix list M
matrix M[0,1] = 5
matrix M[11001,1] = 5
matrix M[4,1] = 5
matrix M[.,1] = 5
matrix M[1,1 = 5
matrix nosuch[1,1] = 5
matrix input K = (-1, -2 \ -3, -4)
matrix M[2,2] = K
version 10: matrix list M
matrix M[3,3] = K
version 10: matrix list M
* a symmetric matrix in full storage changes one cell
matrix input S = (1, 2 \ 2, 1)
matrix S[2,2] = 9
matrix S[1,2] = 7
version 10: matrix list S, nohalf
* dir, drop and rename
matrix dir
matrix d
matrix di
matrix drop
matrix drop nosuch
matrix drop A B
matrix dir
scalar M = 5
matrix drop M
display M
matrix rename C B
matrix rename K B
matrix rename K B, replace
matrix dir
matrix rename B r(B)
matrix rename nosuch Z
matrix rename B e(B)
matrix rename S _b
matrix drop _all
matrix dir
* the version-5 subscript form
matrix input A = (1, 2, 3 \ 4, 5, 6 \ 7, 8, 9)
matrix colnames A = c1 c2 c3
version 5: matrix B = A[1..2, "c3"]
version 10: matrix list B
version 5: matrix B = A[., 1]
version 10: matrix list B
version 5: matrix B = A[2..., 2..3]
version 10: matrix list B
version 5: matrix B = A[3..2, 1]
version 5: matrix B = A[1, 2] junk
version 5: matrix B = nosuch[1, 1]
* a name holds a matrix or a scalar: the block replaces a scalar of its
* name, with or without a matrix of that name beside it
scalar B = 5
version 5: matrix B = A[1..2, 1]
capture noisily scalar list B
scalar C = 7
version 5: matrix C = A[3, 2]
capture noisily scalar list C
version 10: matrix list C
* mat_put_rr needs estimation results
matrix input R = (1, 2)
mat_put_rr R
mat_put_rr nosuch
matrix input R = (1, .)
mat_put_rr R
* words the kernel does not know go to a program
matrix nosuchword A
matrix accum A = x
* the symmetric eigen decomposition and its refusals
matrix input S = (2, 1 \ 1, 2)
matrix symeigen X v = S
display v[1,1] " " v[1,2]
matrix input N = (1, 2 \ 3, 4)
matrix symeigen X v = N
matrix input Q = (., 1 \ 1, 2)
matrix symeigen X v = Q
matrix symeigen X v = nosuch
matrix mlout
