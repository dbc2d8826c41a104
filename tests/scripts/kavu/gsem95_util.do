* The utility built-ins of the SEM estimators: quadrature abscissas and
* weights, log-scale rescaling, likelihood derivative transforms, row and
* panel helpers, index mapping and the linear SEM derivative built-ins, with
* their edge cases, faults and thread results; A'BA and the second
* derivatives of F and ln F against numpy (gsem95_util.inc,
* tests/ref/kbi_gsem95_ref.py).
quietly include gsem95_util.inc
kavu
/* quadrature: one column changes */
A = J(3, 2, 9)
__gsem_update_abs(A, (1, 2 \ 3, 4 \ ., 6), (2, 3 \ 4, 5 \ 1, 1), (1, 1 \ 1, 1 \ 1, 1), 2)
A
A = J(4, 1, 9)
__gsem_update_wgt(A, (1 \ 37.6 \ 37.7 \ .), (2 \ 2 \ 2 \ 2), (1 \ 1 \ 1 \ 1), 1)
reldif(A[1], sqrt(2 * 3.141592653589793) * exp(0.5) * 2), A[2], A[3..4]'
/* scale_wgt: the normal density times B; "." in C gives ".", |C| above 37.66 gives 0 */
A = J(4, 1, 9)
__gsem_scale_wgt(A, (2 \ 2 \ 2 \ 2), (1 \ . \ 38 \ -38), 1)
reldif(A[1], 2 * normalden(1)), A[2..4]'
/* column number out of range: 3300, A unchanged */
__gsem_scale_wgt(A, (2 \ 2 \ 2 \ 2), (1 \ . \ 38 \ -38), 0)
__gsem_scale_wgt(A, (2 \ 2 \ 2 \ 2), (1 \ . \ 38 \ -38), 2)
__gsem_scale_wgt(A, (2 \ 2 \ 2 \ 2), (1 \ . \ 38 \ -38), .)
__gsem_update_abs(A, A, A, J(4, 2, 0), 1)
__gsem_update_abs(J(0, 2, 0), J(0, 2, 0), J(0, 2, 0), J(0, 2, 0), 2)
A'
/* adapt_abs: k = 1 copies B bit for bit and ignores G, C and D */
A = J(2, 2, 0)
__gsem_adapt_abs(A, 1, (.a, 1 \ 2, 3), (99, -4), J(2, 2, .), J(0, 3, 0))
A
/* k = 2: x = B[f,2] + D[1,v] B[f,1], written to rows f..l; the last group wins */
A = J(5, 2, -1)
B = (1, 10 \ 2, 20 \ 3, 30 \ 4, 40 \ 5, 50)
C = (0, 2 \ 0, 1 \ 0, 1 \ 0, 3 \ 0, 1)
D = (100, 200, 300)
__gsem_adapt_abs(A, 2, B, (1, 3 \ 2, 4), C, D)
A[., 2]'
/* a group whose last row comes before its first: 3300, earlier groups written */
A = J(5, 2, -1)
__gsem_adapt_abs(A, 2, B, (1, 1 \ 3, 2 \ 5, 5), C, D)
A[., 2]'
__gsem_adapt_abs(A, 2, B, (1, 1), (0, 4 \ 0, 1 \ 0, 1 \ 0, 3 \ 0, 1), D)
__gsem_adapt_abs(A, 3, B, (1, 1), C, D)
__gsem_adapt_abs(A, 2, B, (1, 1, 1), C, D)
end
* log-scale rescaling
kavu
function rs(x, z, r, P, R, S)
{
    Q = J(rows(P), 1, -7)
    u = v = 0
    __gsem_rescale(x, z, r, u, v, P, Q, R, S)
    printf("underflow %g rescaled %g\n", u, v)
    (P, Q, R, S)
}
/* d + x = 708 exactly: untouched but R; just above: g above 0, Q just below 1 */
rs(8, 0, 1, (0 \ 0), (700 \ 700.5), (1 \ 1))
/* above 1416: S = Q = 0, the offset moves by g */
rs(0, 0, 1, (10), (1500), (3))
/* d < -708 with P = 0 and the zero-offset flag off: the offset alone moves */
rs(0, 0, 1, (0), (-800), (3))
rs(0, 0, 0, (0), (-800), (3))
/* a larger x: with the flag off the offset alone moves, with it on the sum is rescaled */
rs(1000, 0, 1, (0), (-800), (3))
rs(1000, 1, 1, (0), (-800), (3))
reldif(exp(-508) * 3 * exp(508), 3)
/* g below -708: not rescaled, underflow reported */
rs(-900, 1, 1, (1), (-800), (3))
/* P outside -708..708 is never rescaled on the underflow side */
rs(0, 1, 1, (800), (-100), (3))
/* a missing term counts as an overflow: S = Q = 0 */
rs(0, 1, 1, (1), (.), (3))
/* flags: 256 is off; 1, -1 and 257 are on; "." is off */
rs(1000, 256, 1, (0), (-800), (3))
rs(1000, 257, -1, (0), (-800), (3))
rs(1000, -1, 1, (0), (-800), (3))
rs(0, 0, ., (0), (-800), (3))
/* all rows in range: R becomes R - P, P, Q, S and the indicators unchanged */
rs(0, 0, 1, (1 \ 2), (5 \ 7), (3 \ 4))
/* indicators are only raised */
u = v = 1
P = (0)
__gsem_rescale(0, 0, 1, u, v, P, (0), (1), (0))
u, v
__gsem_rescale(0, 0, 1, u, v, P, (0 \ 0), (1), (0))
__gsem_rescale((0, 0), 0, 1, u, v, P, (0), (1), (0))
__gsem_rescale(0, 0, 1, u, v, P, (0), (1, 1), (0))
end
* likelihood derivative transforms
kavu
/* outer products: (1,1) (1,2) (1,3) (2,2) (2,3) (3,3); a missing left factor */
__gsem_outer((1, 2, 3 \ 4, ., 6))
__gsem_outer((., 2 \ 3, 4), (5, 6, 7 \ 8, 9, 10))
__gsem_outer((1, 2), (3 \ 4))
/* exp_colsum: 710 stores "." and stops; -710 stores 0 */
a = (1 \ -10 \ 700 \ 5)
ind = 0
__gsem_exp_colsum(a, (-1 \ -700 \ 10 \ 0), ind)
a', ind
a = (1 \ 2)
ind = 0
__gsem_exp_colsum(a, (0 \ 0), ind)
mreldif(a, exp((1 \ 2))), ind
/* dF_product: a missing v or P ends the loop; the rows it does not reach are "." */
ind = 0
__gsem_dF_product((1, 2 \ 3, 4 \ 5, 6), (2 \ 3 \ 4), ind)
ind
__gsem_dF_product((1, 2 \ 3, . \ 5, 6), (2 \ 3 \ 4), ind)
ind
ind = 0
__gsem_dF_product((1, 2 \ 3, 4 \ 5, 6), (2 \ . \ 4), ind)
ind
/* an overflowing product becomes "." through the closing scan */
ind = 0
__gsem_dF_product((1e300, 2), (1e300), ind), ind
/* second derivatives of F and of ln F against numpy */
H = UH
ind = 0
__gsem_d2F_expr(H, UF, UG, ind)
mreldif(H, UD2F) < 1e-13, ind
H = UH
__gsem_d2L_expr(H, UF, UG, ind)
mreldif(H, UD2L) < 1e-13, ind
/* a zero f gives infinities that the scan turns into "."; missing G, H and f */
H = (1, 2, 3)
__gsem_d2L_expr(H, (0), (1, 2), ind)
H, ind
H = (1, 2, 3 \ 1, 2, 3)
ind = 0
__gsem_d2F_expr(H, (1 \ 1), (1, . \ 1, 1), ind)
H
ind
H = (1, ., 3 \ 1, 2, 3)
ind = 0
__gsem_d2F_expr(H, (1 \ 1), (1, 1 \ 1, 1), ind)
H
ind
H = (1, 2, 3)
ind = 0
__gsem_d2F_expr(H, (.), (1, 1), ind)
H, ind
__gsem_d2F_expr(H, (1), (1, 1, 1), ind)
__gsem_d2F_expr(H, (1, 1), (1, 1), ind)
__gsem_d2F_expr(H, (1), (1, 1), (0, 0))
end
* row helpers
kavu
A = (1, 2 \ 3, 4)
__gsem_sum_arg1(A, (10, 20 \ 30, 40))
A
__gsem_sum_arg1(A, (1, 2 \ 3, 4), (2, 2))
A
__gsem_sum_arg1(A, (1, 2 \ 3, 4), (2, 0))
__gsem_sum_arg1(A, (1, 2 \ 3, 4), (2, 3))
__gsem_sum_arg1(A, (1, 2 \ 3, 4), (2, .))
__gsem_sum_arg1(A, (1, 2 \ 3, 4), (2, 2 \ 1, 1))
__gsem_sum_arg1(A, (1, 2 \ 3, 4), (2, 2, 1))
__gsem_sum_arg1(A, (1, 2))
A
A = (1, 2 \ 3, 4 \ 5, 6)
__gsem_div_arg1(A, (-0 \ .b \ 2))
A
A = (1, 2 \ 3, 4 \ 5, 6)
__gsem_prod_arg1(A, (2 \ . \ -1))
A
A = J(2, 2, 1)
__gsem_colfill(A, 2, .a)
A, A[., 2] :== .a
__gsem_colfill(A, 3, 0)
__gsem_colfill(J(0, 2, 0), 2, 0)
end
* prod_arg1 takes v as a dataset view; A may not be one
quietly set obs 3
quietly generate double v = _n
kavu
V = .
kr_view(V, ., "v")
A = J(3, 2, 1)
__gsem_prod_arg1(A, V)
A
__gsem_prod_arg1(V, (1 \ 2 \ 3))
__gsem_div_arg1(A, V)
end
* column dot products and panel sums
kavu
B = (1, 2, 3 \ 4, 5, 6)
C = (1, 1, 2, 3, 4, 5 \ 1, 1, 1, 1, 1, 1)
A = J(2, 2, 0)
__gsem_colprod(A, 2, B, C, 3, 5)
A
__gsem_colprod(A, 2, B, C, 3, 6)
__gsem_colprod(A, 1, B, C)
A
/* without c2 the b columns from c1 must still lie within C */
__gsem_colprod(A, 1, B, C, 5)
__gsem_colprod(A, 1, B, C[., 1..2])
A = (., 1 \ 1, 1)
__gsem_colprod(A, 1, B, J(2, 3, .))
A
A = (0 \ 0)
__gsem_colprod(A, 1, (1, . \ 1, 1), (1, 1 \ 1, 1))
A
/* colprod2: one row of W for every observation, or a row per observation */
A = J(3, 1, 0)
__gsem_colprod2(A, 1, (1, 2 \ 3, 4 \ 5, 6), (10, 100))
A'
__gsem_colprod2(A, 1, (1, 2 \ 3, 4 \ 5, 6), (1, 1 \ 2, 2 \ 3, 3))
A'
__gsem_colprod2(A, 1, (1, 2 \ 3, 4 \ 5, 6), (1, 1 \ 2, 2))
__gsem_colprod2(A, 1, (1, 2 \ 3, 4 \ 5, 6), J(1, 0, 0))
/* panels */
P = (1, 2 \ 3, 3 \ 2, 4)
B = (1 \ 2 \ 3 \ 4)
w = (1 \ 1 \ 2 \ 1)
C = (10 \ 20 \ 30 \ 40)
A = J(3, 1, 0)
__gsem_ps_colprod(A, 1, P, B, w, C)
A'
A = J(3, 1, 0)
__gsem_ps_colprod(A, 1, P, B, (1 \ . \ 2 \ 1), C)
A'
__gsem_ps_colprod(A, 1, (1, 2 \ 3, 2 \ 1, 1), B, w, C)
__gsem_ps_colprod(A, 1, (1, 2 \ 0, 2 \ 1, 1), B, w, C)
__gsem_ps_colprod(A, 1, (1, 2 \ 1, 5 \ 1, 1), B, w, C)
__gsem_ps_colprod(A, 1, P, B, w, C, 1, 2)
__gsem_ps_colprod(A, 1, P, B, w, J(4, 0, 0))
__gsem_ps_colprod(A, 1, P, B, w[1..3], C)
X = (1, 2 \ 3, 4 \ 5, 6 \ 7, 8)
A = J(3, 1, 0)
__gsem_ps_colprod2(A, 1, P, X, 2)
A'
A = J(3, 1, 0)
__gsem_ps_colprod2(A, 1, P, X, 1, X, 2)
A'
A = J(3, 1, 0)
__gsem_ps_colprod2(A, 1, P, X, 1, X, 2, C, 1)
A'
__gsem_ps_colprod2(A, 1, P, X, 1, X)
__gsem_ps_colprod2(A, 1, P, X, 3)
A = J(3, 1, 1)
__gsem_ps_colprod1(A, 1, P, X, 1, 2)
A'
__gsem_ps_colprod1(A, 1, P, X, 1, .)
A'
A = J(0, 1, 0)
__gsem_ps_colprod1(A, 1, J(0, 2, 0), X, 1, 2)
end
* index mapping
kavu
out = J(2, 2, 0)
__gsem_vec2mat((1, 3 \ 2, 2.9), (10, 20, 30), out)
out
__gsem_vec2mat((1, 3 \ 2, 4), (10, 20, 30), out)
__gsem_vec2mat((1, 3 \ 0, 2), (10, 20, 30), out)
__gsem_vec2mat((1, 3 \ 2, 2), (10, 20, 30), J(2, 3, 0))
/* a position never named keeps its value; with every position written the scan stops early */
o = (-1, -1, -1, -1)
__gsem_mat2vec((1, 2 \ 1, 3), (5, 6 \ 7, 8), o)
o
__gsem_mat2vec((1, 2 \ 1, 3 \ 9, 9), (5, 6 \ 7, 8 \ 0, 0), o)
o = (-1, -1, -1)
__gsem_mat2vec((1, 2 \ 1, 3 \ 9, 9), (5, 6 \ 7, 8 \ 0, 0), o)
o
acc = (1, 1, 1)
__gsem_accum_mat2vec((1, 2 \ 1, 3), (5, 6 \ 7, 8), acc)
acc
__gsem_accum_mat2vec((1, 2 \ 1, 4), (5, 6 \ 7, 8), acc)
acc
A = J(3, 3, 0)
__gsem_accum_vechmat2mat((1, 3), (1, 2, 3), A)
A
A = J(3, 3, 0)
__gsem_accum_vechmat2mat((3, 1), (1, 2, 3), A)
A
__gsem_accum_vechmat2mat((3, 1), (1, 2, 3), J(3, 2, 0))
__gsem_accum_vechmat2mat((3, 1), (1, 2), A)
__gsem_accum_vechmat2mat((4, 1), (1, 2, 3), A)
end
* linear SEM derivative built-ins
kavu
__sem_d2L_dS2(2, 1, (3))
__sem_d2L_dS2(., 1, (3))
__sem_d2L_dS2(2, 0, (3))
__sem_d2L_dS2(2, 2, (3))
__sem_d2L_dS2(2, 1, J(2, 3, 0))
__sem_d2L_dS2(2, 1, I(2), I(3))
__sem_d2L_dS2((2, 2), 1, I(2))
rows(__sem_d2L_dS2(2, 2, (2, 1 \ 1, 3), I(2)))
S = (2, 0.5 \ 0.5, 3)
H = __sem_d2L_dth2(4, 2, (1, 2), S)
rows(H), cols(H), H[1..2, 1..2] == -4 :* S, H == H'
__sem_d2L_dth2(4, 3, (1, 2), S)
__sem_d2L_dth2(4, 1, (1 \ 2), S)
__sem_d2L_dth2(4, 1, (1, 2), I(3))
/* A'BA: exact symmetry and the numpy product */
C = __sem_AtBA(UA' * UB, UA)
C == C', mreldif(C, UATBA) < 1e-13
/* a missing value in row 3 of P: C[3, 1..3] and mirrors, not C[4, 3]; in column 2 of A: C[2..4, 2] and mirrors, not C[2, 1] */
P = UA' * UB
P[3, 2] = .
C = __sem_AtBA(P, UA)
C :== .
A = UA
A[3, 2] = .
C = __sem_AtBA(UA' * UB, A)
C :== .
__sem_AtBA(J(2, 3, 1), J(2, 3, 1))
/* vechD: Q = 0 leaves D even with "." in v */
D = (1, 2 \ 3, 4)
__sem_dLdt_vechD(D, 2, 1, (., ., .), J(2, 2, 0))
D
__sem_dLdt_vechD(D, 2, 1, (1, 10, 100), (1, 0 \ 2, 3))
D
__sem_dLdt_vechD(D, 0, 1, (1, 10, 100), (1, 0 \ 2, 3))
__sem_dLdt_vechD(D, ., 1, (1, 10, 100), (1, 0 \ 2, 3))
__sem_dLdt_vechD(D, 1, 1, (1, 10), (1, 0 \ 2, 3))
__sem_dLdt_vechD(J(2, 3, 0), 1, 1, (1, 10, 100), (1, 0 \ 2, 3))
D
end
* threads: the same results, bit for bit, at processors 1 and 8
quietly set debug on
set vx MIN_GSEM 1
quietly set debug off
kavu
function run_all(N)
{
    t = (1::N) :/ N
    A1 = J(N, 2, 0)
    __gsem_update_wgt(A1, (t, t :* 40), (t, t), (t, t), 2)
    A2 = J(N, 2, 0)
    __gsem_adapt_abs(A2, 2, (t, t :+ 1), ((1::N - 5), (6::N) \ (1, N)), J(N, 2, 1), (2))
    P = t :* 3
    Q = J(N, 1, 0)
    R = t :* 2000 :- 1000
    S = J(N, 1, 1)
    u = v = 0
    __gsem_rescale(0, 1, 1, u, v, P, Q, R, S)
    a = t :* 800
    ind = 0
    __gsem_exp_colsum(a, -t, ind)
    H = (t, t, t)
    __gsem_d2L_expr(H, t :- 0.5, (t, t :^ 2), ind)
    F = __gsem_dF_product((t, t), sqrt(t), ind)
    A3 = J(N, 3, 1)
    __gsem_colprod(A3, 2, (t, t), (t, t, t), 2)
    __gsem_sum_arg1(A3, (t, t :+ 1, t), (3, 1, 3))
    __gsem_div_arg1(A3, t :- 0.5)
    A4 = J(N / 10, 1, 0)
    PP = (1::N / 10) :* 10 :- 9, (1::N / 10) :* 10
    __gsem_ps_colprod(A4, 1, PP, (t, t), t, (t, t))
    out = J(N, 2, 0)
    __gsem_vec2mat(mod(((1::N), (2::N + 1)), 7) :+ 1, (1, 2, 3, 4, 5, 6, 7), out)
    return (A1, A2, P, Q, R, S, a, H, F, A3, out, J(N, 1, u + 2 * v + 4 * ind), (A4 \ J(N - N / 10, 1, 0)))
}
korva("quietly set processors " + strofreal(minmax((8, c("processors_max")))[1]))
O8 = run_all(5000)
korva("quietly set processors 1")
O1 = run_all(5000)
O1 == O8, rows(O1), cols(O1)
end
quietly set debug on
set vx MIN_GSEM
quietly set debug off
