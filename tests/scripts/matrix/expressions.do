* matrix expressions: operators, builders, inversions and their messages
matrix input A = (1, 2 \ 3, 4)
matrix rownames A = a b
matrix colnames A = x y
matrix C = A*A' + I(2)
version 10: matrix list C
matrix K = A # (1 \ 1)
version 10: matrix list K
matrix L = (1, 2 \ 3, 4), A
version 10: matrix list L
matrix Z = A/0
matrix Z = A/.
matrix Z = inv(J(2,2,1))
matrix input P = (4, 2 \ 2, 3)
matrix Z = cholesky(-P)
matrix Z = sweep(A, 0)
matrix Z = sweep(J(2,2,0), 1)
matrix input V = (4, 1 \ 1, 0)
matrix Z = corr(V)
matrix Z = invsym(A)
display trace(A*A)
matrix t = trace(A*A)
version 10: matrix list t
display det(A)
display el(A, 2, 1)
display rownumb(A, "b")
display colsof(A)
matrix I2 = I(2)
display lnwishartden(2, I2, I2)
display -2*ln(2) - ln(c(pi)) - 1
matrix w = lnwishartden(2, nullmat(nosuch), I(2))
version 10: matrix list w
display lnwishartden(2, nosuch, I2)
display lnwishartden(1, I2, I2)
display lnwishartden(2e0, I2, I2) - lnwishartden(.2e1, I2, I2)
display lnwishartden(1e101, I2, I2) " " lniwishartden(1.5e1, I2, I2) - lniwishartden(15, I2, I2)
matrix S = sweep(P, 1)
version 10: matrix list S
matrix Pi = invsym(P)
version 10: matrix list Pi
matrix Q = A[2..., "y"]
version 10: matrix list Q
matrix dir
