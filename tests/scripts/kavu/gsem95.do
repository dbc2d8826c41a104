* Jointly normal outcomes with missing-value patterns: pattern numbering,
* the gaussian evaluators against mpmath derivatives of the log density,
* the congruence of packed rows and the structural-model Hessian builder
* against a numpy chain rule (gsem95.inc, tests/ref/kbi_gsem95_ref.py),
* with their argument faults and thread results.
quietly include gsem95.inc
kavu
/* patterns: numbers in visiting order; "." and ".a" differ, equal rows apart get new numbers, -0 equals 0 */
pat = J(3, 1, 0)
__gsem_mvpat(pat, (1, 2 \ 3, 4 \ 1, 2), (3 \ 1 \ 2)), pat'
__gsem_mvpat(pat, (., 2 \ .a, 2 \ ., 2), (1 \ 2 \ 3)), pat'
__gsem_mvpat(pat, (-0, 1 \ 0, 1 \ 5, 1), (1 \ 2 \ 3)), pat'
pat = (7)
__gsem_mvpat(pat, (4, 4), (1)), pat
/* an order entry out of range fails with 3301, keeping the entries already written */
pat = J(3, 1, -9)
__gsem_mvpat(pat, (1, 2 \ 3, 4 \ 1, 2), (2 \ 1 \ 4))
pat'
__gsem_mvpat(J(0, 1, 0), J(0, 2, 0), J(0, 1, 0))
__gsem_mvpat(pat, J(3, 0, 0), (1 \ 2 \ 3))
__gsem_mvpat(pat, (1, 2 \ 3, 4 \ 1, 2), (1 \ 2))
__gsem_mvpat(pat, (1, 2 \ 3, 4 \ 1, 2), (1 \ . \ 2))
/* gaussian evaluators for h = 1, 2, 3 against mpmath */
MP3 = (&G3M1, &G3M2, &G3M3)
MP2 = (&G2M1, &G2M2)
MP1 = (&G1M1)
function gcheck(h, s, IND, Y, A, P, PAT, CP, MP, FREE, Bin, LL, G, H, MU)
{
    w = h + s
    B = Bin
    ll = J(rows(Y), 1, 0)
    g = J(rows(Y), w, 0)
    Hs = J(rows(Y), w * (w + 1) / 2, 0)
    __gsem_eval_gaussian(2, IND, Y, A, P, PAT, CP, MP, FREE, B, ll, g, Hs)
    printf("h %g: ll %g g %g H %g B %g\n", h, mreldif(ll, LL) < 1e-9, mreldif(g, G) < 1e-9, mreldif(Hs, H) < 1e-9, B == MU)
    /* the mean-only evaluator: the mean columns of the full one */
    B = Bin
    l2 = J(rows(Y), 1, 0)
    g2 = J(rows(Y), h, 0)
    H2 = J(rows(Y), h * (h + 1) / 2, 0)
    __gsem_Aeval_gaussian(2, IND, Y, A, P, PAT, CP, MP, B, l2, g2, H2)
    keep = J(1, 0, 0)
    q = 0
    for (c = 1; c <= w; c++) {
        for (r = c; r <= w; r++) {
            q++
            if (c <= h & r <= h) keep = keep, q
        }
    }
    printf("   mean only: ll %g g %g H %g\n", l2 == ll, g2 == g[., 1..h], H2 == Hs[., keep])
}
gcheck(1, 1, G1IND, G1Y, G1A, 1, G1PAT, G1CP, MP1, G1FREE, G1B, G1LL, G1G, G1H, G1MU)
gcheck(2, 2, G2IND, G2Y, G2A, 2, G2PAT, G2CP, MP2, G2FREE, G2B, G2LL, G2G, G2H, G2MU)
gcheck(3, 5, G3IND, G3Y, G3A, 3, G3PAT, G3CP, MP3, G3FREE, G3B, G3LL, G3G, G3H, G3MU)
/* h = 1, element (0, 0) free: (z, 0.5 (z^2 - M)) and (-M, -z M, 0.5 M^2 - z^2 M) */
B = (0.5)
ll = g = H = 0
g = J(1, 2, 0)
H = J(1, 3, 0)
__gsem_eval_gaussian(2, (1), (2), (0.5), 1, (1), (0.25), (&(4)), (1), B, ll, g, H)
ll, g, H, B
/* no observed component: -0.5 c_p, B zeros, derivative rows untouched */
B = (1, 2)
ll = (9)
g = J(1, 5, 7)
H = J(1, 15, 7)
__gsem_eval_gaussian(2, (0, 0), (1, 2), (3, 4), 1, (1), (3), (&J(2, 2, 1)), (1 \ 1 \ 1), B, ll, g, H)
ll, B, g == J(1, 5, 7), H == J(1, 15, 7)
/* pattern 0 (and a missing outcome) stop the slice: ll stays ".", later rows as passed */
B = J(3, 1, 0)
ll = J(3, 1, 5)
g = J(3, 1, 0)
__gsem_Aeval_gaussian(1, J(3, 1, 1), (1 \ 2 \ 3), J(3, 1, 0), 1, (1 \ 0 \ 1), (0), (&(1)), B, ll, g, .)
ll'
ll = J(3, 1, 5)
__gsem_Aeval_gaussian(1, J(3, 1, 1), (1 \ . \ 3), J(3, 1, 0), 1, (1 \ 1 \ 1), (0), (&(1)), B, ll, g, .)
ll'
/* order 0 writes ll alone: the derivative arguments are not examined */
ll = J(3, 1, 0)
__gsem_Aeval_gaussian(0, J(3, 1, 1), (1 \ 2 \ 3), J(3, 1, 0), 1, (1 \ 1 \ 1), (0), (&(1)), J(3, 1, 0), ll, "x", "y")
ll'
/* argument faults leave every output as passed */
B = J(3, 1, 0)
ll = J(3, 1, 5)
__gsem_Aeval_gaussian(1, J(3, 1, 1), (1 \ 2 \ 3), J(3, 1, 0), 2.5, (1 \ 1 \ 1), (0), (&(1)), B, ll, g, .)
__gsem_Aeval_gaussian(1, J(3, 1, 1), (1 \ 2 \ 3), J(3, 1, 0), 1, (1 \ 1 \ 1), (0, 0), (&(1)), B, ll, g, .)
__gsem_Aeval_gaussian(1, J(3, 1, 1), (1 \ 2 \ 3), J(3, 1, 0), 1, (1 \ 1 \ 1), (0), (1), B, ll, g, .)
__gsem_Aeval_gaussian(1, J(3, 1, 1), (1 \ 2 \ 3), J(3, 1, 0), 1, (1 \ 1 \ 1), (0), (&J(2, 2, 1)), B, ll, g, .)
__gsem_Aeval_gaussian(1, J(3, 1, 1), (1 \ 2 \ 3), J(3, 1, 0), 1, (1 \ 1 \ 1), (0), (&(1)), B, ll, J(3, 2, 0), .)
__gsem_eval_gaussian(1, J(3, 1, 1), (1 \ 2 \ 3), J(3, 1, 0), 1, (1 \ 1 \ 1), (0), (&(1)), (1 \ 1), B, ll, g, .)
__gsem_Aeval_gaussian((1, 1), J(3, 1, 1), (1 \ 2 \ 3), J(3, 1, 0), 1, (1 \ 1 \ 1), (0), (&(1)), B, ll, g, .)
ll', B'
/* congruence of vech rows: b = 1, identity, a missing element, a general L */
X = (2 \ -3)
__qform_in_vech_rows(X, (3))
X'
X = QX
__qform_in_vech_rows(X, I(3))
X == QX
X = QX
X[2, 4] = .
__qform_in_vech_rows(X, QL)
X[2, .] == J(1, 6, .), mreldif(X[(1, 3, 4), .], QW[(1, 3, 4), .]) < 1e-12
X = QX
__qform_in_vech_rows(X, QL)
mreldif(X, QW) < 1e-12
__qform_in_vech_rows(J(2, 6, 1), I(2))
__qform_in_vech_rows(J(2, 3, 1), J(2, 3, 1))
end
* Y as a view of dataset variables gives the results of the same numbers in a matrix
quietly set obs 6
quietly generate double y1 = .
quietly generate double y2 = .
quietly generate double y3 = .
kavu
kr_store(., ("y1", "y2", "y3"), G3Y)
V = .
kr_view(V, ., ("y1", "y2", "y3"))
B1 = B2 = G3B
l1 = l2 = J(6, 1, 0)
g1 = g2 = J(6, 8, 0)
H1 = H2 = J(6, 36, 0)
__gsem_eval_gaussian(2, G3IND, V, G3A, 3, G3PAT, G3CP, MP3, G3FREE, B1, l1, g1, H1)
__gsem_eval_gaussian(2, G3IND, G3Y, G3A, 3, G3PAT, G3CP, MP3, G3FREE, B2, l2, g2, H2)
l1 == l2, g1 == g2, H1 == H2, B1 == B2
__gsem_eval_gaussian(2, V, G3Y, G3A, 3, G3PAT, G3CP, MP3, G3FREE, B2, l2, g2, H2)
end
* the structural-model Hessian builder against the numpy chain rule
kavu
PL = (&SPL1, NULL)
PM = (&SPM1, &SPM2)
PS = (&SPS1, &SPS2)
R = J(3, 66, 0)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1, PL, PM, PS, SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
mreldif(R, SRES) < 1e-12
/* K = 0, L = 1, k = 1: one entry (dmu/dx)^2 T00 */
R = (9)
__gsem_deriv__gauss_sm_d2L((0), (1), (1), J(1, 0, 0), (3), J(1, 0, 0), J(1, 0, 0), J(1, 0, 0), J(1, 0, 0), J(1, 0, 0), J(1, 0, 0), (0.5, 0.25), (2, 7, 11), R)
R
/* T = 0 leaves the second-derivative terms alone: zero but for the (b, .) entries */
R = J(3, 66, 1)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1, PL, PM, PS, SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, J(3, 15, 0), R)
/* columns b0 and b1 are entries 1..11 and 12..21 */
all(R[., 22..66] :== 0), all(R[., 1..21] :!= 0)
/* a negative count is 0 in the sizes and in the walk: (2, -1) sizes as (2, 0) */
R = (9)
__gsem_deriv__gauss_sm_d2L(J(2, 2, 0), I(2), (1, -1), J(1, 0, 0), (3, 0), J(3, 0, 0), J(3, 0, 0), J(1, 0, 0), J(1, 0, 0), J(3, 0, 0), J(3, 0, 0), J(1, 5, 0), (2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), R)
R
__gsem_deriv__gauss_sm_d2L(J(2, 2, 0), I(2), (1, -1), J(1, 0, 0), (3, 0), J(3, 0, 0), J(3, 0, 0), J(1, 0, 0), J(1, 0, 0), J(3, 0, 0), J(3, 0, 0), J(1, 5, 0), J(1, 15, 0), J(1, 0, 0))
/* the argument table: messages and codes */
R = J(3, 66, 5)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1, PL, PM, PS, SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG)
__gsem_deriv__gauss_sm_d2L(J(3, 2, 0), SA, SNX, SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, J(2, 3, 0), SNX, SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, (1, 2, 3), SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, (1, 2.5), SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, (0.5 \ 0), 1, PL, PM, PS, SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1.5, PL, PM, PS, SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1, (NULL, NULL), PM, PS, SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1, PL, (&SPM1, NULL), PS, SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1, PL, PM, (NULL, &SPS2), SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1, PL, PM, (&SPS1, &SPM2), SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1, PL, PM, PS, SDMUDB, SDMUDX, SDSDB[., 1], SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1, PL, PM, PS, SDMUDB, SDMUDX, SDSDB[1..2, .], SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1, PL, PM, PS, SDMUDB, SDMUDX, SDSDB, SDSDP[1..2, .], SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1, PL, PM, PS, SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, J(3, 67, 5))
/* nREmeans 0 (or below): pdRdM is not examined */
R = J(3, 55, 0)
__gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, -2, PL, (NULL, NULL), PS, SDMUDB, SDMUDX, SDSDB, SDSDP, SD2BB, SD2BX, SD2SBB, SD2SBP, SG, SHZ, R)
rows(R), cols(R)
R == J(3, 66, 5)
end
* threads: the same results, bit for bit, at processors 1 and 8
quietly set debug on
set vx MIN_GSEM 1
quietly set debug off
kavu
N = 3000
h = 3
IND = (mod(1::N, 3) :!= 0), J(N, 1, 1), (mod(1::N, 5) :!= 0)
Y = sin(1::N), cos(1::N), sin(2 :* (1::N))
A = J(N, 3, 0.1)
PAT = mod(1::N, 3) :+ 1
function run_all(N, IND, Y, A, PAT, CP, SEQB, SA, SNX, SNSEL, SDSDB, SDSDP, SD2SBB, SD2SBP, MP)
{
    B = J(N, 3, 0.2)
    ll = J(N, 1, 0)
    g = J(N, 8, 0)
    H = J(N, 36, 0)
    __gsem_eval_gaussian(2, IND, Y, A, 3, PAT, CP, MP, (1 \ 1 \ 1 \ 1 \ 0 \ 1), B, ll, g, H)
    X = J(N, 6, 1) :+ (1::N) :/ N
    __qform_in_vech_rows(X, (1, 0.5, 0 \ 0.2, 1, 0.3 \ 0, 0.1, 1))
    R = J(N, 66, 0)
    f = (1::N) :/ N
    PL2 = (&(f), NULL)
    PM2 = (&(f :* 2), &(f :* 3))
    PS2 = (&(f, f :^ 2), &(f :+ 1, f))
    __gsem_deriv__gauss_sm_d2L(SEQB, SA, SNX, SNSEL, 1, PL2, PM2, PS2, f # J(1, 4, 1), f # J(1, 6, 0.5), SDSDB, SDSDP, f # J(1, 6, 2), f # J(1, 12, 0.1), SD2SBB, SD2SBP, sin(f) # J(1, 5, 1), cos(f) # J(1, 15, 1), R)
    return (ll, g, H, B, X, R)
}
korva("quietly set processors " + strofreal(minmax((8, c("processors_max")))[1]))
O8 = run_all(N, IND, Y, A, PAT, G3CP, SEQB, SA, SNX, SNSEL, SDSDB, SDSDP, SD2SBB, SD2SBP, MP3)
korva("quietly set processors 1")
O1 = run_all(N, IND, Y, A, PAT, G3CP, SEQB, SA, SNX, SNSEL, SDSDB, SDSDP, SD2SBB, SD2SBP, MP3)
O1 == O8, rows(O1), cols(O1)
end
quietly set debug on
set vx MIN_GSEM
quietly set debug off
