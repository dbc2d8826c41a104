* matrix symeigen, matrix svd and matrix eigenvalues
matrix input A = (2, 1 \ 1, 2)
matrix rownames A = a b
matrix colnames A = a b
matrix symeigen X v = A
version 10: matrix list X
version 10: matrix list v
matrix input N = (1, 2 \ 3, 4)
matrix symeigen X v = N
matrix input M = (1, . \ ., 4)
matrix symeigen X v = M
* svd: the values in the order the iteration gives them, U named A
matrix input S = (3, 0 \ 0, -2)
matrix svd U w V = S
version 10: matrix list U
version 10: matrix list w
version 10: matrix list V
matrix input B = (1, 2 \ 3, 4 \ 5, 6)
matrix rownames B = p q r
matrix colnames B = x y
matrix svd B w V = B
version 10: matrix list B
version 10: matrix list w
version 10: matrix list V
matrix input C = (1, 2, 3)
matrix svd U w V = C
matrix input M = (1, . \ 3, 4)
matrix svd U w V = M
matrix svd U w strL = S
matrix svd U w V S
* eigenvalues of a rotation: complex pairs, rows real and complex
matrix input R = (0, -1 \ 1, 0)
matrix colnames R = a b
matrix eigenvalues re im = R
version 10: matrix list re
version 10: matrix list im
matrix eigenvalues re R = R
version 10: matrix list R
matrix eigenvalues re im = C
matrix eigenvalues re2 im2 = M
matrix dir
matrix eigenvalues _b im = R
matrix eigenvalues re im = nosuch
