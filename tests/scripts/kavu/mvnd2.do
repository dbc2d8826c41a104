* Second derivatives of one standard multivariate normal probability against
* an independent computation (mvnd2.inc, made by tests/ref/kbi_mvnd2_ref.py:
* first derivatives as a density times a conditional probability by
* quadrature, differenced). The cases: a general matrix, a correlation near
* 1, independent variables, a limit at plus and at minus infinity, far
* limits, five and six variables. Each line gives, for every limit pair,
* every correlation and limit, and every two correlations, whether the
* largest difference is within the tolerance that the grid meets (that of a
* correlation near 1 is the reference's, whose steps must stay small).
quietly include mvnd2.inc
kavu
function maxabs(x) return(rowmaxabs(colmaxabs(x)))
function d2diff(u, R, L, LC, DC, q) {
    n = cols(u); np = n*(n-1)/2
    A = J(n, n, .); B = J(np, n, .); C = J(np, n + np, .); E = J(np, np, .)
    for (i=0; i<n; i++) for (j=0; j<n; j++) A[i+1, j+1] = mvnormal_df2dlimit(u, R, i, j, q)
    p = 1
    for (j=0; j<n; j++) for (k=j+1; k<n; k++) {
        for (i=0; i<n; i++) B[p, i+1] = mvnormal_df2dlimitcorr(u, R, k, j, i, q)
        D = J(1, n + np, 9); mvnormal_dfdcorr2(u, R, k, j, D, q); C[p, .] = D
        D = J(np, 1, 9); mvnormal_df2dcorr(u, R, j, k, D, q); E[p, .] = D'
        p++
    }
    return((maxabs(A - L), maxabs(B - LC), maxabs(C - DC), maxabs(E - DC[., n+1..n+np])))
}
d2diff(A_u, A_R, A_L, A_LC, A_DC, 5000) :< 1e-11
d2diff(A_u, A_R, A_L, A_LC, A_DC, 128) :< 1e-11
d2diff(B_u, B_R, B_L, B_LC, B_DC, 5000) :< 1e-8
d2diff(C_u, C_R, C_L, C_LC, C_DC, 5000) :< 1e-11
d2diff(D_u, D_R, D_L, D_LC, D_DC, 5000) :< 1e-11
d2diff(E_u, E_R, E_L, E_LC, E_DC, 5000) :== 0
d2diff(F_u, F_R, F_L, F_LC, F_DC, 5000) :< 1e-11
d2diff(G_u, G_R, G_L, G_LC, G_DC, 5000) :< 1e-11
d2diff(G_u, G_R, G_L, G_LC, G_DC, 128) :< 1e-9
d2diff(H_u, H_R, H_L, H_LC, H_DC, 5000) :< 1e-10
end
