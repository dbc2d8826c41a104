* A one-way layout of three groups of four whose residual SSCP is
* (15, 3 \ 3, 15) and whose eigenvalues of E^-1 H are 6.837407 and
* 0.014445: the MANOVA table, the stored results and their replay, and
* _manovatest of the group term, of y1 - y2 and of 2.g - 3.g = 0, against
* R (tests/ref/manova_ref.py, manova_oneway.values). Each check line shows
* 1 when the values agree.
quietly run manova_oneway.values
quietly input g y1 y2
1 4.5 2.5
1 5.0 2.0
1 5.0 3.0
1 5.5 0.5
2 0.5 2.5
2 2.0 7.0
2 4.0 6.0
2 5.5 4.5
3 1.0 7.0
3 1.0 7.0
3 1.0 7.0
3 1.0 7.0
end
_manova y1 y2 = i.g
display e(N) " " e(k) " " e(rank) " " e(df_m) " " e(df_r) " " e(k_eq)
matrix S = e(stat_1)
matrix S = S[1..4, 1..5]
display mreldif(S, ow_stat) < 1e-10
matrix S = e(stat_m)
matrix S = S[1..4, 1..5]
display mreldif(S, ow_stat) < 1e-10
matrix S = e(E)
display mreldif(S, ow_E) < 1e-10
matrix list e(E)
matrix S = e(H_1)
display mreldif(S, ow_H) < 1e-10
matrix S = e(eigvals_1)
display mreldif(S, ow_eig) < 1e-10
matrix list e(eigvals_1)
* B: the coefficients with ybar added to the constant row; e(b) ordered by
* equation; each block of e(V) is E[i][j] / (N - kept) times xpxinv.
matrix B = e(B)
matrix B2 = B[2..4, 1...]
display mreldif(B2, ow_B) < 1e-10 & B[1,1] == 0 & B[1,2] == 0
matrix b = e(b)
display b[1,2] == B[2,1] & b[1,8] == B[4,2]
matrix V = e(V)
matrix X = e(xpxinv)
matrix E = e(E)
matrix V12 = V[1..4, 5..8]
matrix W = X * (E[1,2] / 9)
display mreldif(V12, W) < 1e-14
* The replay shows the same table.
_manova
* _manovatest of the term repeats e(stat_1).
quietly _manovatest g
matrix S = r(stat)
display mreldif(S, e(stat_1)) == 0
* y1 - y2: every row exact with the one-way F of the difference.
matrix A = (1, -1)
_manovatest g, ytransform(A)
matrix S = r(stat)
display reldif(S[1,2], ow_ytF[1,1]) < 1e-10 & reldif(S[4,2], ow_ytF[1,1]) < 1e-10
* 2.g - 3.g = 0.
matrix C = (0, 1, -1, 0)
_manovatest, test(C)
matrix S = r(stat)
matrix S = S[1..4, 1..5]
display mreldif(S, ow_cns) < 1e-10
