* The generalized SEM built-ins: family and link codes, linear-predictor
* products, likelihood constants, IRLS residuals and the evaluator of the
* families without an auxiliary parameter, checked against mpmath, scipy
* and numpy (gsem.inc, tests/ref/kbi_gsem_ref.py), with their faults.
quietly include gsem.inc
kavu
/* family words: abbreviations, case, option texts */
w = ("b", "bi", "bin", "bet", "g", "gam", "gau", "n", "nb", "l", "lo", "log", "logn", "ll", "Poisson", "")
for (i = 1; i <= cols(w); i++) printf("%s=%g ", w[i], __gsem_family_link_id(w[i], "", ""))
printf("\n")
printf("%g %g %g %g\n", __gsem_family_link_id("nbinomial", "m", ""), __gsem_family_link_id("nbinomial", "c", ""), __gsem_family_link_id("nbinomial", "mean ", ""), __gsem_family_link_id("nbinomial", "x", ""))
o = ("aft", "noaft", "", "aft(")
for (i = 1; i <= cols(o); i++) printf("%s: %g %g\n", o[i], __gsem_family_link_id("exponential", o[i], "log"), __gsem_family_link_id("weibull", o[i], ""))
/* links, and the pair table */
l = ("log", "logi", "lo", "", "cloglog", "clo", "i", "probit")
for (i = 1; i <= cols(l); i++) printf("%g ", __gsem_link_id(l[i]))
printf("\n")
f = ("bernoulli", "binomial", "poisson", "gamma", "gaussian", "3pl", "ordinal", "multinomial", "beta", "lognormal", "loglogistic")
l = ("", "cloglog", "identity", "log", "logit", "probit")
for (i = 1; i <= cols(f); i++) {
    printf("%12s", f[i])
    for (j = 1; j <= cols(l); j++) printf(" %2s", strofreal(__gsem_family_link_id(f[i], "", l[j])))
    printf("\n")
}
__gsem_family_link_id("bernoulli", 1, "")
__gsem_link_id(("a", "b"))
/* linear-predictor products against numpy */
X = J(6, 5, -1)
__gsem_XL(X, 2, PZ, 1, Pb, PL)
X[., 1] == J(6, 1, -1), X[., 2..5] == PXL
X = J(6, 4, -1)
__gsem_dXL(X, PZ, 1, Pb, PV, 2)
X == PdXL
X = J(6, 2, 1)
__gsem_xpSy(X, 2.9, Px, PS, Py)
__gsem_xpSy(X, 2.9, Px, PS, Py)
X[., 1] == J(6, 1, 1), X[., 2] == 1 :+ 2 * PxSy
/* no data columns: the constant alone; a mask of 0 and of NaN */
X = J(3, 1, 5)
__gsem_XL(X, 1, J(3, 0, 0), 1, (1), (2.5))
X'
__gsem_XL(X, 1, J(3, 0, 0), 1, (0), (2.5))
X'
X = J(2, 1, 0)
__gsem_XL(X, 1, (1 \ 2), 0, (0), (3))
X'
/* a missing mask entry uses its column (only 0 skips one) */
X = J(2, 1, 0)
__gsem_XL(X, 1, (1 \ 2), 0, (.), (3))
X'
end
* Z as a view of the dataset gives the products of Z copied into a matrix;
* the other arguments may not be views
quietly set obs 6
quietly generate double z1 = .
quietly generate double z2 = .
quietly generate double z3 = .
kavu
kr_store(., ("z1", "z2", "z3"), PZ)
V = .
kr_view(V, ., ("z1", "z2", "z3"))
XV = J(6, 5, 0)
__gsem_XL(XV, 2, V, 1, Pb, PL)
XV[., 2..5] == PXL
XV = J(6, 4, 0)
__gsem_dXL(XV, V, 1, Pb, PV, 2)
XV == PdXL
__gsem_xpSy(XV, 1, V, PS, Py)
/* faults leave X as passed */
X = J(6, 5, -1)
__gsem_XL(X, 2.5, PZ, 1, Pb, PL)
__gsem_XL(X, 0, PZ, 1, Pb, PL)
__gsem_XL(X, 6, PZ, 1, Pb, PL)
__gsem_XL(X, 3, PZ, 1, Pb, PL)
__gsem_XL(X, 2, PZ, 1, Pb, PL[1..3, 1..3])
__gsem_XL(X, 2, PZ, 1, (1, 1), PL)
__gsem_XL(X, 2, PZ[1..5, .], 1, Pb, PL)
__gsem_dXL(J(6, 4, 0), PZ, 1, Pb, PV, 2.5)
__gsem_dXL(J(6, 4, 0), PZ, 1, Pb, PV, 3)
__gsem_dXL(J(6, 4, 0), PZ, 1, Pb, PV[1..9, .], 1)
__gsem_xpSy(X, 0.5, Px, PS, Py)
__gsem_xpSy(X, 1, Px, PS[., 1..5], Py)
all(X :== -1)
/* likelihood constants against scipy */
out = J(5, 1, 1)
__gsem_ll_constant(5, J(5, 1, 1), Cy, Cn, out)
mreldif(out, 1 :+ Cbin) < 1e-14
out = J(5, 1, 1)
__gsem_ll_constant(7, J(5, 1, 1), (Cy, J(5, 1, 0)), out)
mreldif(out, 1 :+ Cpois) < 1e-14
/* an impossible count stops: "." there, the later rows as passed */
out = J(3, 1, 9)
__gsem_ll_constant(4, (1 \ 1 \ 1), (1 \ 6 \ 1), (5 \ 5 \ 5), out)
out'
out = J(3, 1, 9)
__gsem_ll_constant(2, (1 \ 0 \ 1), (1 \ 6 \ 1), out)
out'
__gsem_ll_constant(5, (1 \ 0 \ 1), (1 \ 6 \ 1), out)
__gsem_ll_constant(7, (1 \ 0 \ 1), ("1" \ "6" \ "1"), out)
__gsem_ll_constant(10, (1 \ 0 \ 1), (1 \ 6 \ 1), out)
/* IRLS residuals against their definition */
R = J(4, 5, 7)
for (k = 1; k <= 5; k++) __gsem_irls_res(k, J(4, 1, 1), Iy, Id, Ieta, (k), R)
mreldif(R, IR) < 1e-13
R = J(2, 3, 7)
__gsem_irls_res(2, (1 \ 0), (1, 2 \ 3, 4), (0.5, 0.5 \ 1, 1), (3, 1), R)
R
__gsem_irls_res(6, (1 \ 0), (1, 2 \ 3, 4), (0.5, 0.5 \ 1, 1), (3, 1), R)
__gsem_irls_res(2, (1 \ 0), (1, 2 \ 3, 4), (0.5, 0.5 \ 1, 1), (4, 1), R)
__gsem_irls_res(2, (1 \ 0), (1, 2 \ 3, 4), (0.5, 0.5 \ 1, 1), (0, 1), R)
/* the evaluator without an auxiliary parameter against mpmath: every code
   over eta -20, -3, 0, 2.5, 20 (xb + offset 0.5); contributions within
   1e-12 relative, derivatives within 1e-7 */
real rowvector nxcheck(real scalar code, real matrix Y, real colvector E, real matrix W, real colvector T)
{
    real colvector ll, d1, d2, s, o
    ll = d1 = d2 = J(rows(Y), 1, 99)
    s = J(rows(Y), 1, 1)
    o = J(rows(Y), 1, 0.5)
    if (rows(T)) __gsem_eval_noaux(code, 2, s, Y, E :- 0.5, T, o, ll, d1, d2)
    else __gsem_eval_noaux(code, 2, s, Y, E :- 0.5, o, ll, d1, d2)
    return ((colmaxabs((ll - W[., 1]) :/ (abs(W[., 1]) :+ 1e-300)) < 1e-12), mreldif((d1, d2), W[., 2..3]) < 1e-7)
}
T = J(15, 1, 4)
none = J(0, 1, 0)
nxcheck(1, NY1, NE1, NW1, none), nxcheck(2, NY2, NE2, NW2, none), nxcheck(3, NY3, NE3, NW3, none)
nxcheck(4, NY4, NE4, NW4, T), nxcheck(5, NY5, NE5, NW5, T), nxcheck(6, NY6, NE6, NW6, T)
nxcheck(7, NY7, NE7, NW7, none), nxcheck(7, NY7t, NE7t, NW7t, none)
nxcheck(8, NY8, NE8, NW8, none), nxcheck(9, NY9, NE9, NW9, none)
/* a logit outcome of probability near 1: its tiny ln p keeps its digits */
nxcheck(2, NLY2, NLE2, NLW2, none), nxcheck(5, NLY5, NLE5, NLW5, J(8, 1, 4))
/* third and fourth derivatives, within 1e-7 */
real scalar lapcheck(real scalar code, real matrix Y, real colvector E, real matrix W, real colvector T)
{
    real colvector d3, d4, s, o
    d3 = d4 = J(rows(Y), 1, 99)
    s = J(rows(Y), 1, 1)
    o = J(rows(Y), 1, 0.5)
    if (rows(T)) __gsem_eval_noaux_lap(code, s, Y, E :- 0.5, T, o, d3, d4)
    else __gsem_eval_noaux_lap(code, s, Y, E :- 0.5, o, d3, d4)
    return (mreldif((d3, d4), W[., 4..5]) < 1e-7)
}
lapcheck(1, NY1, NE1, NW1, none), lapcheck(2, NY2, NE2, NW2, none), lapcheck(3, NY3, NE3, NW3, none)
lapcheck(4, NY4, NE4, NW4, T), lapcheck(5, NY5, NE5, NW5, T), lapcheck(6, NY6, NE6, NW6, T)
lapcheck(7, NY7, NE7, NW7, none), lapcheck(8, NY8, NE8, NW8, none), lapcheck(9, NY9, NE9, NW9, none)
/* their edge cases: exponential with t = 2, t0 = 1, eta = ln 2; a stop;
   selector 0; p = 0 under cloglog gives "."; faults leave d3 and d4 */
d3 = d4 = J(4, 1, 9)
__gsem_eval_noaux_lap(9, (1 \ 1 \ 0 \ 1), (2, 1, 1 \ 2, 1, 1 \ 2, 1, 1 \ 2, 1, 1), (ln(2) \ -710 \ 0 \ 0), J(4, 1, 0), d3, d4)
(d3, d4)
d3 = d4 = J(2, 1, 9)
__gsem_eval_noaux_lap(8, (1 \ 0), (2, 1, 1 \ 2, 1, 1), (ln(2) \ 0), (0 \ 0), d3, d4)
(d3, d4)
__gsem_eval_noaux_lap(1, (1 \ 1), (1 \ 0), (-800 \ 0), (0 \ 0), d3, d4)
(d3, d4)
d3 = d4 = J(2, 1, 9)
__gsem_eval_noaux_lap(7, (1 \ 1), (1, 0 \ 1, 0), (0 \ 0), (0 \ 0), d3, d4)
__gsem_eval_noaux_lap(6, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), d3, d4)
__gsem_eval_noaux_lap(10, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), d3, d4)
__gsem_eval_noaux_lap(2, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), d3, J(3, 1, 0))
all((d3, d4) :== 9)
/* the families with one auxiliary parameter against mpmath and scipy:
   contributions within 1e-12 relative, derivatives in eta and c within 1e-7 */
real rowvector sccheck(real scalar code, real matrix Y, real colvector E, real matrix W, real scalar c)
{
    real colvector ll
    real matrix g, H
    ll = J(rows(Y), 1, 99)
    g = J(rows(Y), 2, 99)
    H = J(rows(Y), 3, 99)
    __gsem_eval_scale(code, 2, J(rows(Y), 1, 1), Y, E :- 0.5, J(rows(Y), 1, 0.5), c, ll, g, H)
    return ((colmaxabs((ll - W[., 1]) :/ (abs(W[., 1]) :+ 1e-300)) < 1e-12), mreldif((g, H), W[., 2..6]) < 1e-7)
}
for (k = 10; k <= 23; k++) {
    printf("%g:", k)
    r = sccheck(k, valofexternal("SY" + strofreal(k)), valofexternal("SE" + strofreal(k)), valofexternal("SW" + strofreal(k)), valofexternal("SC" + strofreal(k)))
    printf(" %g %g\n", r[1], r[2])
}
/* the eta-only evaluator equals column 1 of the full one, bit for bit,
   for every code, the far right tail included */
for (k = 10; k <= 23; k++) {
    Y = valofexternal("SY" + strofreal(k))
    if (k == 11) Y = Y \ (10, 11, ., . \ 10, ., ., .)
    n = rows(Y)
    E = J(n, 1, 0)
    E[1..rows(valofexternal("SE" + strofreal(k)))] = valofexternal("SE" + strofreal(k))
    c = valofexternal("SC" + strofreal(k))
    ll = J(n, 1, 9)
    g = J(n, 2, 9)
    H = J(n, 3, 9)
    __gsem_eval_scale(k, 2, J(n, 1, 1), Y, E, J(n, 1, 0), c, ll, g, H)
    la = d1 = d2 = J(n, 1, 8)
    __gsem_Aeval_scale(k, 2, J(n, 1, 1), Y, E, J(n, 1, 0), c, la, d1, d2)
    printf("%g:%g ", k, all((ll, g[., 1], H[., 1]) :== (la, d1, d2)))
}
printf("\n")
la = d1 = J(2, 1, 8)
__gsem_Aeval_scale(13, 1, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), 0, la, d1, "d2")
(la, d1)
__gsem_Aeval_scale(13, 2, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), 0, la, d1, J(2, 2, 0))
__gsem_Aeval_scale(24, 0, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), 0, la, d1, d1)
/* weighted gaussian: weights 1 give the unweighted output; weight 4 with
   c = 4 is variance 1, the c columns a quarter and a sixteenth */
Y = valofexternal("SY11")
n = rows(Y)
ll = J(n, 1, 9)
g = J(n, 2, 9)
H = J(n, 3, 9)
__gsem_eval_scale(11, 2, J(n, 1, 1), Y, SE11, J(n, 1, 0), 1.7, ll, g, H)
lw = J(n, 1, 8)
gw = J(n, 2, 8)
Hw = J(n, 3, 8)
__gsem_eval_scale_aw(11, 2, J(n, 1, 1), Y, SE11, J(n, 1, 0), 1.7, J(n, 1, 1), lw, gw, Hw)
all((ll, g, H) :== (lw, gw, Hw))
__gsem_eval_scale(11, 2, J(n, 1, 1), Y, SE11, J(n, 1, 0), 1, ll, g, H)
__gsem_eval_scale_aw(11, 2, J(n, 1, 1), Y, SE11, J(n, 1, 0), 4, J(n, 1, 4), lw, gw, Hw)
mreldif((lw, gw, Hw), (ll, g[., 1], g[., 2] / 4, H[., 1], H[., 2] / 4, H[., 3] / 16)) < 1e-14
/* a zero weight stops at its row whatever the selector says */
lw = J(3, 1, 9)
__gsem_eval_scale_aw(11, 0, (1 \ 0 \ 1), J(3, 4, 1), J(3, 1, 0), J(3, 1, 0), 1, (1 \ 0 \ 1), lw, ., .)
lw'
__gsem_eval_scale_aw(12, 0, (1 \ 0 \ 1), J(3, 4, 1), J(3, 1, 0), J(3, 1, 0), 1, (1 \ 0 \ 1), lw, ., .)
__gsem_eval_scale_aw(11, 0, (1 \ 0 \ 1), J(3, 4, 1), J(3, 1, 0), J(3, 1, 0), 1, (1 \ 0), lw, ., .)
/* a far right interval keeps its upper bound; a missing upper bound there */
ll = J(2, 1, 9)
__gsem_eval_scale(11, 0, (1 \ 1), (10, 11, ., . \ 10, ., ., .), (0 \ 0), (0 \ 0), 1, ll, ., .)
reldif(ll[1], ln(normal(-10) - normal(-11))) < 1e-12, reldif(ll[2], ln(normal(-10))) < 1e-12
/* a bad auxiliary value writes only the first contribution of the slice */
ll = J(3, 1, 9)
__gsem_eval_scale(11, 0, (1 \ 1 \ 1), J(3, 4, 1), J(3, 1, 0), J(3, 1, 0), 0, ll, ., .)
ll'
__gsem_eval_scale(22, 0, (1 \ 1 \ 1), (1 \ 0 \ 1), J(3, 1, 0), J(3, 1, 0), 1, ll, ., .)
ll'
/* beta outside (0, 1) stops: y = 1 there, later rows as passed */
ll = J(3, 1, 9)
__gsem_eval_scale(20, 0, (1 \ 1 \ 1), (0.5 \ 1 \ 0.5), J(3, 1, 0), J(3, 1, 0), 0, ll, ., .)
ll'
/* selector 0 gives 0s in every requested column */
ll = J(2, 1, 9)
g = J(2, 2, 9)
H = J(2, 3, 9)
__gsem_eval_scale(13, 2, (0 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), 0, ll, g, H)
(ll, g, H)
reldif(ll[2], -ln(2)) < 1e-12
/* argument faults leave the outputs as passed */
ll = J(2, 1, 9)
__gsem_eval_scale(9, 0, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), 0, ll, ., .)
__gsem_eval_scale(11, 0, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), 1, ll, ., .)
__gsem_eval_scale(15, 0, (1 \ 1), ("1", "0", "1" \ "1", "0", "1"), (0 \ 0), (0 \ 0), 1, ll, ., .)
__gsem_eval_scale(13, 1, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), 0, ll, J(2, 1, 0), .)
__gsem_eval_scale(13, 2, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), 0, ll, J(2, 2, 0), J(2, 2, 0))
__gsem_eval_scale(13, 0, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), (0, 1), ll, ., .)
ll'
/* ordinal outcomes against mpmath: the full evaluator writes eta and the
   bounding cutpoints into zero-filled rows; the eta-only one agrees */
for (k = 24; k <= 26; k++) {
    Y = valofexternal("OY" + strofreal(k))
    E = valofexternal("OE" + strofreal(k))
    n = rows(Y)
    ll = J(n, 1, 9)
    g = J(n, 4, 0)
    H = J(n, 10, 0)
    __gsem_eval_ordinal(k, 2, J(n, 1, 1), Y, E :- 0.5, J(n, 1, 0.5), Okap, ll, g, H)
    la = d1 = d2 = J(n, 1, 8)
    __gsem_Aeval_ordinal(k, 2, J(n, 1, 1), Y, E :- 0.5, J(n, 1, 0.5), Okap, la, d1, d2)
    printf("%g: %g %g %g\n", k, colmaxabs((ll - valofexternal("OL" + strofreal(k))) :/ abs(valofexternal("OL" + strofreal(k)))) < 1e-12, mreldif((g, H), (valofexternal("OG" + strofreal(k)), valofexternal("OH" + strofreal(k)))) < 1e-7, all((la, d1, d2) :== (ll, g[., 1], H[., 1])))
}
/* selector 0: ll 0, full rows as passed, eta-only 0s; category 1.9 is 1;
   categories 0 and 5 give "." and the slice goes on */
ll = J(4, 1, 9)
g = J(4, 4, 7)
H = J(4, 10, 7)
__gsem_eval_ordinal(25, 2, (0 \ 1 \ 1 \ 1), (1 \ 0 \ 5 \ 1.9), J(4, 1, 0), J(4, 1, 0), Okap, ll, g, H)
ll', g[1, .], H[1, .]
reldif(ll[4], -ln(1 + exp(1))) < 1e-12
la = d1 = d2 = J(2, 1, 9)
__gsem_Aeval_ordinal(25, 2, (0 \ 1), (1 \ 1), J(2, 1, 0), J(2, 1, 0), Okap, la, d1, d2)
(la, d1, d2)
/* equal cutpoints around the category stop the slice under every link */
for (k = 24; k <= 26; k++) {
    la = d1 = d2 = J(2, 1, 9)
    __gsem_Aeval_ordinal(k, 2, (1 \ 1), (2 \ 2), J(2, 1, 0), J(2, 1, 0), (0, 0, 1), la, d1, d2)
    la'
}
/* an overflowing exponential stops; faults leave the outputs */
la = d1 = d2 = J(2, 1, 9)
__gsem_Aeval_ordinal(25, 2, (1 \ 1), (1 \ 1), (800 \ 0), J(2, 1, 0), Okap, la, d1, d2)
la'
__gsem_Aeval_ordinal(27, 2, (1 \ 1), (1 \ 1), (0 \ 0), J(2, 1, 0), Okap, la, d1, d2)
__gsem_eval_ordinal(25, 2, (1 \ 1), (1 \ 1), (0 \ 0), J(2, 1, 0), Okap, la, J(2, 4, 0), J(2, 9, 0))
__gsem_eval_ordinal(25, 1, (1 \ 1), (1 \ 1), (0 \ 0), J(2, 1, 0), Okap', la, J(2, 4, 0), .)
la'
/* multinomial logit against mpmath (base 2 of 4 outcomes, predictors of
   -20 and 20 in row 1), and the fractional form (base 3, junk in the base
   columns) */
ll = J(8, 1, 9)
g = J(8, 3, 9)
H = J(8, 6, 9)
__gsem_eval_mlogit(27, 2, J(8, 1, 1), My, 2, Meta :- 1, J(8, 3, 1), ll, g, H)
colmaxabs((ll - ML) :/ abs(ML)) < 1e-12, mreldif((g, H), (MG, MH)) < 1e-7
ll = J(4, 1, 9)
g = J(4, 2, 9)
H = J(4, 3, 9)
__gsem_eval_fmlogit(2, J(4, 1, 1), FY, FE, 3, ll, g, H)
colmaxabs((ll - FL) :/ abs(FL)) < 1e-12, mreldif((g, H), (FG, FH)) < 1e-7
/* selector 0: ll 0, rows as passed; an outcome that is no outcome gives "."
   and the slice goes on; an overflow stops it */
ll = J(4, 1, 9)
g = J(4, 2, 9)
__gsem_eval_mlogit(27, 1, (0 \ 1 \ 1 \ 1), (1 \ 7 \ 1 \ 1), 3, (0, 0 \ 0, 0 \ 800, 0 \ 0, 0), J(4, 2, 0), ll, g, .)
(ll, g)
/* v = 2, base 2, outcome 2: -ln(1 + e^a + e^b) and the gradient (-p0, -p1) */
ll = J(1, 1, 9)
g = J(1, 2, 9)
__gsem_eval_mlogit(27, 1, 1, 2, 2, (0.5, -1), (0, 0), ll, g, .)
reldif(ll, -ln(1 + exp(0.5) + exp(-1))) < 1e-14, mreldif(g, -(exp(0.5), exp(-1)) / (1 + exp(0.5) + exp(-1))) < 1e-14
/* argument faults leave the outputs */
__gsem_eval_mlogit(27, 1, 1, 2, 4, (0.5, -1), (0, 0), ll, g, .)
__gsem_eval_mlogit(27, 1, 1, 2, 2.5, (0.5, -1), (0, 0), ll, g, .)
__gsem_eval_mlogit(26, 1, 1, 2, 2, (0.5, -1), (0, 0), ll, g, .)
__gsem_eval_mlogit(27, 2, 1, 2, 2, (0.5, -1), (0, 0), ll, g, J(1, 2, 0))
__gsem_eval_fmlogit(0, 1, (1), (0), 1, ll, ., .)
__gsem_eval_fmlogit(0, 1, (1, 0), (0, 0), 3, ll, ., .)
__gsem_eval_fmlogit(0, 1, (1, 0), (0, 0), 0, ll, ., .)
ll, g
/* base 2.7 is read as 2; a missing share in the base column is not read */
ll = J(1, 1, 9)
__gsem_eval_fmlogit(0, 1, (0.4, ., 0.6), (1, 5, -1), 2.7, ll, ., .)
reldif(ll, 0.4 - 0.6 - ln(1 + exp(1) + exp(-1))) < 1e-14
/* bound rule: logit at 25 with the outcome it points to gives 0s, the
   other outcome the values at 18 */
ll = d1 = d2 = J(2, 1, 9)
__gsem_eval_noaux(2, 2, (1 \ 1), (1 \ 0), (25 \ 25), (0 \ 0), ll, d1, d2)
(ll, d1, d2)
reldif(ll[2], -ln(1 + exp(18))) < 1e-12, reldif(d1[2], -1 / (1 + exp(-18))) < 1e-12
__gsem_eval_noaux(3, 2, (1 \ 1), (0 \ 1), (-7 \ -7), (0 \ 0), ll, d1, d2)
ll[1], reldif(ll[2], ln(normal(-6))) < 1e-12
/* selector 0 writes 0s, a missing selector selects; order 0 leaves the
   derivatives alone */
ll = d1 = d2 = J(3, 1, 9)
__gsem_eval_noaux(7, 2, (0 \ . \ 1), (1 \ 1 \ 1), (1 \ 0 \ 0), (0 \ 0 \ 0), ll, d1, d2)
(ll, d1, d2)
ll = d1 = d2 = J(2, 1, 9)
__gsem_eval_noaux(7, 0, (1 \ 1), (1 \ 1), (0 \ 0), (0 \ 0), ll, "d1", "d2")
(ll, d1, d2)
/* stops: an impossible count, an overflowing hazard; later rows as passed */
ll = d1 = d2 = J(3, 1, 9)
__gsem_eval_noaux(5, 2, J(3, 1, 1), (1 \ 3 \ 1), J(3, 1, 0), (2 \ 2 \ 2), J(3, 1, 0), ll, d1, d2)
(ll, d1, d2)
ll = d1 = d2 = J(3, 1, 9)
__gsem_eval_noaux(8, 2, J(3, 1, 1), (1, 0, 1 \ 1, 0, 1 \ 1, 0, 1), (0 \ 710 \ 0), J(3, 1, 0), ll, d1, d2)
(ll, d1, d2)
/* a vanishing success probability: "." in the contribution and in both
   derivatives, and the slice goes on */
ll = d1 = d2 = J(2, 1, 9)
__gsem_eval_noaux(1, 2, (1 \ 1), (1 \ 0), (-800 \ 0), (0 \ 0), ll, d1, d2)
(ll, d1, d2)
ll = d1 = d2 = J(2, 1, 9)
__gsem_eval_noaux(4, 2, (1 \ 1), (1 \ 0), (-800 \ 0), (2 \ 2), (0 \ 0), ll, d1, d2)
(ll, d1, d2)
/* argument faults leave every output as passed */
ll = d1 = d2 = J(2, 1, 9)
__gsem_eval_noaux(5, 2, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), ll, d1, d2)
__gsem_eval_noaux(10, 2, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), ll, d1, d2)
__gsem_eval_noaux(8, 2, (1 \ 1), (1, 0 \ 1, 0), (0 \ 0), (0 \ 0), ll, d1, d2)
__gsem_eval_noaux(7, 2, (1 \ 1), ("1", "0" \ "1", "0"), (0 \ 0), (0 \ 0), ll, d1, d2)
__gsem_eval_noaux(2, 2, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), ll, d1, J(3, 1, 0))
__gsem_eval_noaux(2, 2, (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), ll, d1, "d2")
__gsem_eval_noaux(2, (1, 2), (1 \ 1), (1 \ 0), (0 \ 0), (0 \ 0), ll, d1, d2)
all((ll, d1, d2) :== 9)
/* a probability near 1 and a tail far out keep their digits, against
   mpmath at 60 digits: contributions and the logit's derivatives within
   1e-12 relative to each value itself, the other derivatives within 1e-7
   (a tiny second derivative is a difference of terms near 1) */
real scalar relerr(real matrix a, real matrix b)
{
    return (colmaxabs(colmaxabs((a - b) :/ (abs(b) :+ 1e-300))'))
}
/* the logit's third and fourth derivatives up to the bound */
d3 = d4 = J(6, 1, 9)
__gsem_eval_noaux_lap(5, J(6, 1, 1), XLY, XLE, XLT, J(6, 1, 0), d3, d4)
relerr((d3, d4), XLW[., 4..5]) < 1e-12
d3 = d4 = J(3, 1, 9)
__gsem_eval_noaux_lap(2, J(3, 1, 1), XLY[1..3], XLE[1..3], J(3, 1, 0), d3, d4)
relerr((d3, d4), XLW[1..3, 4..5]) < 1e-12
/* the families with an auxiliary parameter: gaussian intervals and
   truncation, survival probabilities near 1, a beta mean near 1, 3pl */
for (k = 10; k <= 23; k++) {
    if (k >= 12 & k <= 16) continue
    Y = valofexternal("XY" + strofreal(k))
    W = valofexternal("XW" + strofreal(k))
    n = rows(Y)
    ll = J(n, 1, 9)
    g = J(n, 2, 9)
    H = J(n, 3, 9)
    __gsem_eval_scale(k, 2, J(n, 1, 1), Y, valofexternal("XE" + strofreal(k)), J(n, 1, 0), valofexternal("XC" + strofreal(k)), ll, g, H)
    printf("%g: %g %g\n", k, relerr(ll, W[., 1]) < 1e-12, mreldif((g, H), W[., 2..6]) < 1e-7)
}
/* ordinal categories far from eta and of probability near 1 */
for (k = 24; k <= 26; k++) {
    Y = valofexternal("XOY" + strofreal(k))
    n = rows(Y)
    ll = J(n, 1, 9)
    g = J(n, 4, 0)
    H = J(n, 10, 0)
    __gsem_eval_ordinal(k, 2, J(n, 1, 1), Y, valofexternal("XOE" + strofreal(k)), J(n, 1, 0), XOkap, ll, g, H)
    printf("%g: %g %g\n", k, relerr(ll, valofexternal("XOL" + strofreal(k))) < 1e-12, mreldif((g, H), (valofexternal("XOG" + strofreal(k)), valofexternal("XOH" + strofreal(k)))) < 1e-7)
}
/* the negative binomials near the poisson limit (ln alpha, ln delta = -18):
   the contributions and their derivatives in both parameters */
for (k = 13; k <= 14; k++) {
    Y = valofexternal("XNY" + strofreal(k))
    W = valofexternal("XNW" + strofreal(k))
    ll = J(3, 1, 9)
    g = J(3, 2, 9)
    H = J(3, 3, 9)
    __gsem_eval_scale(k, 2, J(3, 1, 1), Y, valofexternal("XNE" + strofreal(k)), J(3, 1, 0), -18, ll, g, H)
    printf("%g: %g %g\n", k, relerr(ll, W[., 1]) < 1e-12, relerr((g, H), W[., 2..6]) < 1e-6)
}
/* multinomial logit: an observed outcome of probability near 1, and the
   fractional form with the whole share on the base */
ll = J(4, 1, 9)
g = J(4, 2, 9)
H = J(4, 3, 9)
__gsem_eval_mlogit(27, 2, J(4, 1, 1), XMy, 1, XMeta, J(4, 2, 0), ll, g, H)
relerr(ll, XML) < 1e-12, mreldif((g, H), (XMG, XMH)) < 1e-7
ll = J(2, 1, 9)
__gsem_eval_fmlogit(0, (1 \ 1), (0, 0, 1 \ 0, 0, 1), XFE, 3, ll, ., .)
relerr(ll, XFL) < 1e-12
end
* weibull failures under version 14 and 15: ll = 1 - e and -e at t = e
version 14
kavu
ll = J(2, 1, 9)
__gsem_eval_scale(15, 0, (1 \ 1), (exp(1), 0, 1 \ exp(1), 0, 0), (0 \ 0), (0 \ 0), 0, ll, ., .)
reldif(ll, (1 - exp(1) \ -exp(1)))
end
version 15
kavu
__gsem_eval_scale(15, 0, (1 \ 1), (exp(1), 0, 1 \ exp(1), 0, 0), (0 \ 0), (0 \ 0), 0, ll, ., .)
reldif(ll, (-exp(1) \ -exp(1)))
end
* threads: the same results, bit for bit, at processors 1 and 8
quietly set processors `=min(8, c(processors_max))'
kavu
N = 5000
eta = (mod(1::N, 97) :- 48) :/ 4
y = mod(1::N, 2)
ll8 = d18 = d28 = J(N, 1, 0)
__gsem_eval_noaux(2, 2, J(N, 1, 1), y, eta, J(N, 1, 0), ll8, d18, d28)
X8 = J(N, 4, 0)
Z = (eta, y, mod(1::N, 5))
__gsem_XL(X8, 1, Z, 1, (1, 1, 1, 1), PL)
end
quietly set processors 1
kavu
ll1 = d11 = d21 = J(N, 1, 0)
__gsem_eval_noaux(2, 2, J(N, 1, 1), y, eta, J(N, 1, 0), ll1, d11, d21)
X1 = J(N, 4, 0)
__gsem_XL(X1, 1, Z, 1, (1, 1, 1, 1), PL)
ll1 == ll8, d11 == d18, d21 == d28, X1 == X8
end
* with the gsem threshold lowered to 1 a small problem runs on several
* threads: the evaluators give the same results, bit for bit
kavu
real matrix eall(real scalar n)
{
    real colvector e, y, s, ll, d1, d2
    real matrix g, H, R
    e = (mod(1::n, 97) :- 48) :/ 4
    y = mod(1::n, 2)
    s = J(n, 1, 1)
    ll = d1 = d2 = J(n, 1, 0)
    __gsem_eval_noaux(3, 2, s, y, e, J(n, 1, 0), ll, d1, d2)
    R = (ll, d1, d2)
    g = J(n, 2, 0)
    H = J(n, 3, 0)
    __gsem_eval_scale(17, 2, s, (y :+ 0.5, J(n, 1, 0), y), e :/ 8, J(n, 1, 0), -0.3, ll, g, H)
    R = R, ll, g, H
    g = J(n, 4, 0)
    H = J(n, 10, 0)
    __gsem_eval_ordinal(25, 2, s, mod(1::n, 4) :+ 1, e :/ 4, J(n, 1, 0), valofexternal("Okap"), ll, g, H)
    R = R, ll, g, H
    g = J(n, 2, 0)
    H = J(n, 3, 0)
    __gsem_eval_mlogit(27, 2, s, mod(1::n, 3) :+ 1, 2, (e, -e) :/ 8, J(n, 2, 0), ll, g, H)
    return ((R, ll, g, H))
}
end
quietly set debug on
set vx MIN_GSEM 1
quietly set processors `=min(8, c(processors_max))'
kavu
E8 = eall(60)
end
quietly set processors 1
kavu
E1 = eall(60)
E1 == E8, all(E1 :< .)
end
set vx MIN_GSEM
quietly set debug off
