* The generalized SEM predictions: densities, distribution and survivor
* functions at the observed outcome, and conditional means, for every
* family-and-link code against mpmath and scipy (gsem_pred.inc,
* tests/ref/kbi_gsem_pred_ref.py), with their edge cases and faults.
quietly include gsem_pred.inc
kavu
/* the worst relative error where both are values, -1 when one is "."
   and the other not */
real scalar pworst(real colvector got, real colvector want)
{
    real scalar i, w, d
    w = 0
    for (i = 1; i <= rows(want); i++) {
        if ((got[i] >= .) != (want[i] >= .)) return (-1)
        if (want[i] < .) {
            d = abs(got[i] - want[i]) / (abs(want[i]) + 1e-300)
            if (d > w) w = d
        }
    }
    return (w)
}
real rowvector pcheck(real scalar code)
{
    real matrix Y
    real colvector E, o, s, aux, out, r
    Y = valofexternal("PY" + strofreal(code))
    E = valofexternal("PE" + strofreal(code))
    n = rows(Y)
    aux = valofexternal("PA" + strofreal(code))
    if (code >= 4 & code <= 6) aux = J(n, 1, 4)
    if (code >= 24) aux = valofexternal("PCUT")
    s = J(n, 1, 1)
    o = J(n, 1, 0.5)
    r = J(1, 3, .)
    out = J(n, 1, 99)
    __gsem_predict_dens(code, s, Y, E :- 0.5, aux, o, out)
    r[1] = pworst(out, valofexternal("PD" + strofreal(code)))
    out = J(n, 1, 99)
    __gsem_predict_dist(code, s, Y, E :- 0.5, aux, o, out)
    r[2] = pworst(out, valofexternal("PF" + strofreal(code)))
    if (code == 8 | code == 9 | code == 10 | (code >= 15 & code <= 18)) {
        out = J(n, 1, 99)
        __gsem_predict_surv(code, s, Y, E :- 0.5, aux, o, out)
        r[3] = pworst(out, valofexternal("PS" + strofreal(code)))
    }
    return (r)
}
/* every code: densities, distribution and survivor functions within
   1e-12 relative (the binomial distribution function of the expression
   layer keeps 7 digits in tails below 1e-30: 1e-6 there), "." where the
   reference has none */
for (k = 1; k <= 26; k++) {
    r = pcheck(k)
    printf("%g: %g %g %g\n", k, r[1] >= 0 & r[1] < 1e-12, r[2] >= 0 & r[2] < (k >= 4 & k <= 6 ? 1e-6 : 1e-12), r[3] >= . ? . : r[3] >= 0 & r[3] < 1e-12)
}
/* multinomial, base 2 of three outcomes, predictors plus offsets */
out = J(12, 1, 9)
__gsem_predict_dens(27, J(12, 1, 1), MYm, MX, 2, MO, out)
pworst(out, MP) < 1e-14
/* an outcome that is neither the base nor another outcome has no
   probability; an overflowing outcome leaves none either */
out = J(4, 1, 9)
__gsem_predict_dens(27, (1 \ 1 \ 1 \ 0), (0 \ 4 \ 1 \ 1), (0, 0 \ 0, 0 \ 800, 0 \ 0, 0), 1, J(4, 2, 0), out)
out'
/* means of the scalar codes 1-23 at each eta (4 trials, the auxiliary
   values of the tables) within 1e-12 relative, the ordinal category
   probabilities likewise */
w = J(23, 1, .)
for (k = 1; k <= 23; k++) {
    M = J(5, 1, 99)
    __gsem_mu(M, 1, 1, k, J(5, 1, 1), J(5, 1, 4), k >= 10 ? valofexternal("PA" + strofreal(k)) : 0, 0, 0, UE)
    w[k] = pworst(M, UM[k, .]')
}
w' :>= 0 :& w' :< 1e-12
for (k = 24; k <= 26; k++) {
    M = J(5, 4, 99)
    __gsem_mu(M, 1, (1, 1, 1, 1), k, J(5, 1, 1), 0, 0, PCUT, 0, UE)
    printf("%g: %g\n", k, mreldif(M, valofexternal("UO" + strofreal(k))) < 1e-12)
}
/* means: fl 0.5, 28 and "." write nothing, 2.9 is 2; sel 0 writes nothing
   except under 3pl; touse "." writes, 0 keeps */
M = J(3, 1, 7)
__gsem_mu(M, 1, 1, 0.5, (1 \ 1 \ 1), 0, 0, 0, 0, (0 \ 0 \ 0))
__gsem_mu(M, 1, 1, 28, (1 \ 1 \ 1), 0, 0, 0, 0, (0 \ 0 \ 0))
__gsem_mu(M, 1, 1, ., (1 \ 1 \ 1), 0, 0, 0, 0, (0 \ 0 \ 0))
__gsem_mu(M, 1, 0, 2, (1 \ 1 \ 1), 0, 0, 0, 0, (0 \ 0 \ 0))
M'
__gsem_mu(M, 1, 1, 2.9, (1 \ . \ 0), 0, 0, 0, 0, (0 \ 0 \ 0))
M'
__gsem_mu(M, 1, 0, 23, (1 \ 1 \ 0), 0, 0, 0, 0, (0 \ 2 \ 0))
M', reldif(M[2], 0.5 + 0.5 / (1 + exp(-2))) < 1e-15
/* weibull and weibull aft with aux 0: e^-x and e^x; lognormal whose
   variance overflows: "."; a missing predictor: "." */
M = J(2, 3, 7)
__gsem_mu(M, 1, 1, 15, (1 \ 1), 0, 0, 0, 0, (1.5 \ .))
__gsem_mu(M, 2, 1, 16, (1 \ 1), 0, 0, 0, 0, (1.5 \ .))
__gsem_mu(M, 3, 1, 17, (1 \ 1), 0, 400, 0, 0, (1.5 \ .))
M
mreldif(M[1, 1..2], (exp(-1.5), exp(1.5))) < 1e-15
/* auxiliary values without a mean write nothing: a missing one, a
   loglogistic shape of 1 or more (an infinite mean), 3pl c outside 0..1 */
M = J(1, 4, 7)
__gsem_mu(M, 1, 1, 17, 1, 0, ., 0, 0, 0)
__gsem_mu(M, 2, 1, 18, 1, 0, 0, 0, 0, 0)
__gsem_mu(M, 3, 1, 18, 1, 0, ln(2.5), 0, 0, 0)
__gsem_mu(M, 4, 1, 22, 1, 0, 1.5, 0, 0, 0)
M
/* ordinal K = 2, sel (1, 0, 1): P0 into column j, P2 into j + 1;
   multinomial b = 2, base 2, predictors 0: 1/3 everywhere */
M = J(1, 4, 7)
__gsem_mu(M, 2, (1, 0, 1), 25, 1, 0, 0, (-1, 1), 0, 0.5)
M
mreldif(M[2..3], (1 / (1 + exp(1.5)), 1 / (1 + exp(0.5)))) < 1e-15
M = J(2, 3, 7)
__gsem_mu(M, 1, (1, 1, 1), 27, (1 \ 1), 0, 0, 0, 2, (0, 0 \ 0, 0))
M
__gsem_mu(M, 2, (0, 1, 0), 27, (1 \ 0), 0, 0, 0, 1, (1, -1 \ 0, 0))
M
reldif(M[1, 2], exp(1) / (1 + exp(1) + exp(-1))) < 1e-15
/* predictors whose exponentials leave the range of doubles: the ordinal
   logit and multinomial probabilities are still numbers, within 1e-12
   relative (or 1e-300 for the subnormal ones), for every base */
M = J(6, 4, 7)
__gsem_mu(M, 1, (1, 1, 1, 1), 25, J(6, 1, 1), 0, 0, PCUT, 0, XE)
all(abs(M :- XO25) :<= 1e-12 :* abs(XO25) :+ 1e-300)
for (b = 1; b <= 3; b++) {
    M = J(6, 3, 7)
    __gsem_mu(M, 1, (1, 1, 1), 27, J(6, 1, 1), 0, 0, 0, b, XM)
    W = XMP[(b - 1) * 6 + 1..b * 6, .]
    printf("base %g: %g\n", b, all(abs(M :- W) :<= 1e-12 :* abs(W) :+ 1e-300))
}
/* the cloglog means where the hazard e^x is tiny (at -720 and -709.5
   below the smallest normal double): e^x, not 0 */
M = J(3, 3, 7)
__gsem_mu(M, 1, 1, 1, J(3, 1, 1), 0, 0, 0, 0, XCE)
__gsem_mu(M, 2, 1, 4, J(3, 1, 1), J(3, 1, 4), 0, 0, 0, XCE)
__gsem_mu(M, 3, 1, 19, J(3, 1, 1), 0, 0, 0, 0, XCE)
all(M :> 0), all(abs(M :- XCL) :<= 1e-12 :* abs(XCL) :+ 1e-320)
/* faults leave M as passed */
M = J(2, 3, 7)
__gsem_mu(M, 1.5, 1, 7, (1 \ 1), 0, 0, 0, 0, (0 \ 0))
__gsem_mu(M, 4, 1, 7, (1 \ 1), 0, 0, 0, 0, (0 \ 0))
__gsem_mu(M, 1, (1 \ 1), 7, (1 \ 1), 0, 0, 0, 0, (0 \ 0))
__gsem_mu(M, 1, (1, 1), 7, (1 \ 1), 0, 0, 0, 0, (0 \ 0))
__gsem_mu(M, 1, 1, 7, (1 \ 1 \ 1), 0, 0, 0, 0, (0 \ 0))
__gsem_mu(M, 1, 1, 5, (1 \ 1), 0, 0, 0, 0, (0 \ 0))
__gsem_mu(M, 1, 1, 7, (1 \ 1), 0, 0, 0, 0, (0, 0 \ 0, 0))
__gsem_mu(M, 1, 1, 22, (1 \ 1), 0, 0, 0, 0, (0, 0 \ 0, 0))
__gsem_mu(M, 1, (1, 1), 25, (1 \ 1), 0, 0, (0, 1), 0, (0 \ 0))
__gsem_mu(M, 2, (1, 1, 1), 25, (1 \ 1), 0, 0, (0, 1), 0, (0 \ 0))
__gsem_mu(M, 1, (1, 1, 1), 27, (1 \ 1), 0, 0, 0, 1.5, (0, 0 \ 0, 0))
__gsem_mu(M, 1, (1, 1, 1), 27, (1 \ 1), 0, 0, 0, 4, (0, 0 \ 0, 0))
__gsem_mu(M, 1, (1, 1), 27, (1 \ 1), 0, 0, 0, 1, (0, 0 \ 0, 0))
__gsem_mu(M, 1, 1, 7, (1 \ 1), 0, 0, 0, 0, ("0" \ "0"))
__gsem_mu(M, 1, 1, 7, (1 \ 1), 0, 0, 0, 0, J(2, 0, 0))
all(M :== 7)
/* densities: the bound of the logit link (z 50), cloglog "." is a
   success, binomial counts outside 0..n, n = k = 0, poisson (0, "."),
   weibull aux 0 as the exponential, gaussian variance 0 or below,
   ordinal cloglog middle category of equal cutpoints 0 and logit 0,
   3pl c = 0.5, ordinal y = 0 and K + 2, beta y = 1 and 0 */
out = J(2, 1, 9)
__gsem_predict_dens(2, (1 \ 1), (1 \ 0), (50 \ 50), 0, (0 \ 0), out)
reldif(out, (1 / (1 + exp(-18)) \ 1 - 1 / (1 + exp(-18))))
__gsem_predict_dens(1, (1 \ 1), (. \ 1), (0 \ 0), 0, (0 \ 0), out)
reldif(out, J(2, 1, 1 - exp(-1)))
out = J(4, 1, 9)
__gsem_predict_dens(5, J(4, 1, 1), (3 \ -1 \ 0 \ 1), J(4, 1, 0), (2 \ 2 \ 0 \ .), J(4, 1, 0), out)
out'
out = J(2, 1, 9)
__gsem_predict_dens(7, (1 \ 1), (0 \ 2), (0 \ 0), 0, (0 \ 0), out)
reldif(out, (exp(-1) \ exp(-1) / 2))
__gsem_predict_dens(7, (1 \ 1), (0, . \ 2, 1), (0 \ 0), 0, (0 \ 0), out)
reldif(out, (exp(-1) \ exp(-1) / 2 / (1 - 2 * exp(-1))))
__gsem_predict_dens(15, (1 \ 1), (0.5, 0, 1 \ 2, 0, 0), (0.3 \ -1), 0, (0 \ 0), out)
reldif(out, (exp(0.3 - 0.5 * exp(0.3)) \ exp(-1 - 2 * exp(-1))))
__gsem_predict_dens(11, (1 \ 1), (0 \ 1), (0 \ 0), 0, (0 \ 0), out)
out'
__gsem_predict_dens(11, (1 \ 1), (0 \ 1), (0 \ 0), -1, (0 \ 0), out)
out'
__gsem_predict_dens(24, (1 \ 1), (2 \ 2), (0 \ 0), (0, 0, 1), (0 \ 0), out)
out'
__gsem_predict_dens(25, (1 \ 1), (2 \ 2), (0 \ 0), (0, 0, 1), (0 \ 0), out)
out'
__gsem_predict_dens(23, (1 \ 1), (1 \ 0), (0 \ 0), 0, (0 \ 0), out)
out'
__gsem_predict_dens(25, (1 \ 1), (0 \ 5), (0 \ 0), (0, 1, 2), (0 \ 0), out)
out'
__gsem_predict_dens(20, (1 \ 1), (1 \ 0), (0 \ 0), 0, (0 \ 0), out)
out'
/* distribution functions: successes 1, binomial k = n and n - k < 0,
   poisson (0, 0) and (1, 0), exponential t = 0, lognormal and weibull
   t = 0, loglogistic at t = e^z, gaussian at y = z, ordinal y = K + 1,
   0 and K + 2 */
out = J(4, 1, 9)
__gsem_predict_dist(2, J(4, 1, 1), (1 \ -1 \ . \ 0), (30 \ -30 \ 0 \ 30), 0, J(4, 1, 0), out)
out'
__gsem_predict_dist(23, J(4, 1, 1), (1 \ -1 \ . \ 0), (30 \ -30 \ 0 \ 30), 0.5, J(4, 1, 0), out)
out'
out = J(2, 1, 9)
__gsem_predict_dist(5, (1 \ 1), (2 \ 3), (0.5 \ 0.5), (2 \ 2), (0 \ 0), out)
out'
__gsem_predict_dist(7, (1 \ 1), (0 \ 1), (0 \ 0), 0, (0 \ 0), out)
reldif(out, (exp(-1) \ 2 * exp(-1)))
__gsem_predict_dist(8, (1 \ 1), (0, 0, 1 \ 0, 0, 1), (0 \ 3), 0, (0 \ 0), out)
out'
__gsem_predict_dist(17, (1 \ 1), (0, 0, 1 \ 0, 0, 1), (0 \ 3), 0, (0 \ 0), out)
__gsem_predict_dist(15, (1 \ 1), (0, 0, 1 \ 0, 0, 1), (0 \ 3), 0, (0 \ 0), out)
out'
__gsem_predict_dist(18, (1 \ 1), (exp(1.5), 0, 1 \ exp(-2), 0, 1), (1.5 \ -2), 0.3, (0 \ 0), out)
__gsem_predict_dist(11, (1 \ 1), (1.5 \ -2), (1.5 \ -2), 0.3, (0 \ 0), out)
out'
out = J(3, 1, 9)
__gsem_predict_dist(26, J(3, 1, 1), (4 \ 0 \ 5), (40 \ 0 \ 0), (0, 1, 2), J(3, 1, 0), out)
out'
/* the gaussian with a variance of 0 or below has no distribution */
__gsem_predict_dist(11, J(3, 1, 1), (1 \ 2 \ 3), J(3, 1, 0), 0, J(3, 1, 0), out)
out'
/* a count truncated at r: P(r < Y <= k) / P(Y > r) for k > r, 0 for
   k <= r; P(Y > r) = 0 leaves "." */
out = J(4, 1, 9)
__gsem_predict_dist(7, J(4, 1, 1), (3, 1 \ 1, 1 \ 0, 2 \ 2, 1), (0 \ 0 \ 0 \ -800), 0, J(4, 1, 0), out)
out', reldif(out[1], (poisson(1, 3) - poisson(1, 1)) / poissontail(1, 2)) < 1e-14
/* survivor functions: exponential t = 0 is 1, z = 0 and t = 1 e^-1;
   weibull and weibull aft with aux 0 the exponential survivor; lognormal
   and loglogistic at t = e^z 0.5; t <= 0 "."; unselected rows "." under
   every code */
out = J(2, 1, 9)
__gsem_predict_surv(8, (1 \ 1), (0, 0, 1 \ 1, 0, 1), (3 \ 0), 0, (0 \ 0), out)
reldif(out, (1 \ exp(-1)))
__gsem_predict_surv(15, (1 \ 1), (2, 0, 1 \ 2, 0, 1), (0.5 \ -0.5), 0, (0 \ 0), out)
reldif(out, (exp(-2 * exp(0.5)) \ exp(-2 * exp(-0.5))))
__gsem_predict_surv(16, (1 \ 1), (2, 0, 1 \ 2, 0, 1), (0.5 \ -0.5), 0, (0 \ 0), out)
reldif(out, (exp(-2 * exp(-0.5)) \ exp(-2 * exp(0.5))))
__gsem_predict_surv(17, (1 \ 1), (exp(0.7), 0, 1 \ exp(-2), 0, 1), (0.7 \ -2), 0.4, (0 \ 0), out)
__gsem_predict_surv(18, (1 \ 1), (exp(0.7), 0, 1 \ exp(-2), 0, 1), (0.7 \ -2), 0.4, (0 \ 0), out)
out'
__gsem_predict_surv(18, (1 \ 1), (0, 0, 1 \ -1, 0, 1), (0 \ 0), 0.4, (0 \ 0), out)
out'
for (k = 8; k <= 18; k++) {
    if (k > 10 & k < 15) continue
    out = J(2, 1, 9)
    __gsem_predict_surv(k, (0 \ 1), (1, 0, 1 \ 1, 0, 1), (0 \ 0), 0.2, (0 \ 0), out)
    printf("%g:%s ", k, strofreal(out[1]))
}
printf("\n")
/* dens and dist: unselected rows "." whatever out held; a missing
   predictor "."; a missing gamma aux makes every row "." */
out = J(3, 1, 9)
__gsem_predict_dens(7, (0 \ 1 \ 1), (1 \ 1 \ 1), (0 \ . \ 0), 0, (0 \ 0 \ 0), out)
out', reldif(out[3], exp(-1))
__gsem_predict_dist(10, (1 \ 1 \ 1), (1, 0, 1 \ 1, 0, 1 \ 1, 0, 1), (0 \ 0 \ 0), ., (0 \ 0 \ 0), out)
out'
/* argument faults leave out as passed: codes without a formula, a
   survival outcome of 2 columns, a view outcome, auxiliary values that
   are no value, a view, not real or empty, cutpoints as a column, trials
   of the wrong length, a multinomial base outside the outcomes or not
   whole, offsets of other columns */
out = J(2, 1, 9)
__gsem_predict_dens(0.5, (1 \ 1), (1 \ 1), (0 \ 0), 0, (0 \ 0), out)
__gsem_predict_dens(28, (1 \ 1), (1 \ 1), (0 \ 0), 0, (0 \ 0), out)
__gsem_predict_dist(27, (1 \ 1), (1 \ 1), (0 \ 0), 1, (0 \ 0), out)
__gsem_predict_surv(7, (1 \ 1), (1, 0, 1 \ 1, 0, 1), (0 \ 0), 0, (0 \ 0), out)
__gsem_predict_surv(11, (1 \ 1), (1, 0, 1 \ 1, 0, 1), (0 \ 0), 0, (0 \ 0), out)
__gsem_predict_dens(8, (1 \ 1), (1, 0 \ 1, 0), (0 \ 0), 0, (0 \ 0), out)
__gsem_predict_surv(8, (1 \ 1), (1 \ 1), (0 \ 0), 0, (0 \ 0), out)
__gsem_predict_dens(7, (1 \ 1), ("1", "0" \ "1", "0"), (0 \ 0), 0, (0 \ 0), out)
__gsem_predict_dens(7, (1 \ 1), (1, 0, 0 \ 1, 0, 0), (0 \ 0), 0, (0 \ 0), out)
__gsem_predict_dens(11, (1 \ 1), (1 \ 1), (0 \ 0), "1", (0 \ 0), out)
__gsem_predict_dens(11, (1 \ 1), (1 \ 1), (0 \ 0), J(0, 0, 0), (0 \ 0), out)
__gsem_predict_dens(25, (1 \ 1), (1 \ 1), (0 \ 0), (0 \ 1), (0 \ 0), out)
__gsem_predict_dens(5, (1 \ 1), (1 \ 1), (0 \ 0), (1 \ 1 \ 1), (0 \ 0), out)
__gsem_predict_dens(27, (1 \ 1), (1 \ 1), (0, 0 \ 0, 0), 4, (0, 0 \ 0, 0), out)
__gsem_predict_dens(27, (1 \ 1), (1 \ 1), (0, 0 \ 0, 0), 1.5, (0, 0 \ 0, 0), out)
__gsem_predict_dens(27, (1 \ 1), (1 \ 1), (0, 0 \ 0, 0), 1, (0 \ 0), out)
__gsem_predict_dens(2, (1 \ 1 \ 1), (1 \ 1), (0 \ 0), 0, (0 \ 0), out)
__gsem_predict_dens(2, (1 \ 1), (1 \ 1), (0 \ 0), 0, (0 \ 0), J(3, 1, 0))
__gsem_predict_dens((2, 2), (1 \ 1), (1 \ 1), (0 \ 0), 0, (0 \ 0), out)
all(out :== 9)
end
* views: a mean is written into the dataset through a view of M; an
* outcome or an auxiliary value that is a view is refused
quietly set obs 2
quietly generate double m = .
quietly generate double t = 1
kavu
V = .
kr_view(V, ., "m")
__gsem_mu(V, 1, 1, 7, (1 \ 0), 0, 0, 0, 0, (ln(3) \ 0))
T = .
kr_view(T, ., "t")
out = J(2, 1, 9)
__gsem_predict_dens(7, (1 \ 1), T, (0 \ 0), 0, (0 \ 0), out)
__gsem_predict_dens(11, (1 \ 1), (1 \ 1), (0 \ 0), T, (0 \ 0), out)
out'
end
list m
* threads: the same results, bit for bit, at processors 1 and 8, also
* for a small problem with the gsem threshold lowered to 1
kavu
real matrix pall(real scalar n)
{
    real colvector e, y, s, d, f, v
    real matrix m
    e = (mod(1::n, 97) :- 48) :/ 8
    y = mod(1::n, 4)
    s = mod(1::n, 7) :!= 3
    d = f = v = J(n, 1, 0)
    m = J(n, 3, 0)
    __gsem_predict_dens(7, s, y, e, 0, J(n, 1, 0), d)
    __gsem_predict_dist(25, s, y :+ 1, e, valofexternal("PCUT"), J(n, 1, 0), f)
    __gsem_predict_surv(18, s, (y :+ 0.5, y, y), e, -0.3, J(n, 1, 0), v)
    __gsem_mu(m, 1, (1, 0, 1, 1), 26, s, 0, 0, valofexternal("PCUT"), 0, e)
    return ((s, d, f, v, m))
}
end
quietly set processors `=min(8, c(processors_max))'
kavu
P8 = pall(5000)
end
quietly set debug on
set vx MIN_GSEM 1
kavu
Q8 = pall(60)
end
quietly set processors 1
kavu
P1 = pall(5000)
Q1 = pall(60)
P1 == P8, Q1 == Q8, all((P1[., 2..4] :< .) :== P1[., 1]), all(P1[., 5..7] :< .)
end
set vx MIN_GSEM
quietly set debug off
