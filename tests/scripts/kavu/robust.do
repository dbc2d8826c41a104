* _robust_work(): clustered, stratified, finite-population, two-stage,
* subpopulation, single-unit, weighted and poststratified designs against
* their formulas (robust.inc, tests/ref/kbi_robust_ref.py), the statuses,
* the argument faults, and 1 against 8 processors.
quietly include robust.inc
* The smallest pieces, so that eight processors split 30 observations.
quietly set debug on
set vx MIN_SVY 1
quietly set debug off
kavu
N1 = J(30, 1, 1)
E = J(0, 1, .)
E2 = J(0, 2, .)
px = (&X)
V = 1
Vs = J(0, 0, .)
Vss = info = a5 = a6 = sn = sg = ce = .
/* clustered: the sum of the cluster totals' outer products, n/(n-1) with minus */
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, N1, 0, 1, E, E, cl, E2, 1, 0)
mreldif(V, Vcl0) < 1e-13, info
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, N1, 0, 1, E, E, cl, E2, 1, 1)
mreldif(V, Vcl1) < 1e-13
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, E, E, cl, E2, 1, 1)
mreldif(V, Vclw) < 1e-13
/* strata of units, without and with FPC (a rate, a rate of 0, a count of 16) */
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, E, st, un, E2, 1, 1)
mreldif(V, Vst) < 1e-13, info, sn, sg, ce
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, fpcv, st, un, E2, 1, 1)
mreldif(V, Vstfpc) < 1e-13, info[7]
/* SRS variances of the sample and of a subpopulation */
Vs = 1
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, sub, w, 0, 1, E, st, un, E2, 1, 1)
mreldif(Vs, Vsrs) < 1e-13, mreldif(Vss, Vsrssub) < 1e-13, info[5], info[6]
Vs = J(0, 0, .)
/* two stages: PSUs in strata (FPC .5), SSUs in PSUs (FPC .25); without FPC only the first stage counts */
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 2, (J(30, 1, .5), J(30, 1, .25)), strat2, (psu, ssu), E2, 1, 1)
mreldif(V, V2stage) < 1e-13, sn
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 2, E, strat2, (psu, ssu), E2, 1, 1)
mreldif(V, V1stage) < 1e-13
/* a subpopulation that leaves stratum 2 empty: omitted, its inuse cleared */
iu = N1
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, sub2, w, 0, 1, E, st, un, E2, 1, 1)
mreldif(V, Vsub) < 1e-13, info[1], info[2], info[3], info[9], sum(iu)
reldif(info[4], sum(w) - omitw) < 1e-14, reldif(info[6], subw) < 1e-14
/* a stratum of one unit in the four single-unit modes */
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, E, st, un1, E2, 0, 1)
V == J(3, 3, 0), info[8], sg
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, E, st, un1, E2, 1, 1)
mreldif(V, Vsingle1) < 1e-13, info[8], sg
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, E, st, un1, E2, 2, 1)
mreldif(V, Vsingle2) < 1e-13
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, E, st, un1, E2, 3, 1)
mreldif(V, Vsingle3) < 1e-13
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, E, st, un1, E2, 2.5, 1)
mreldif(V, Vsingle1) < 1e-13
/* frequency weights without a design; analytic weights with minus 2 */
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, fw, 1, 1, E, E, E, E2, 1, 1)
mreldif(V, Vfw) < 1e-13, info[1] == Nfw
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 2, 1, E, E, E, E2, 1, 2)
mreldif(V, Vaw) < 1e-13
/* poststrata: sizes 30 and 70 over 20 and 30 observations of weight 1 */
N50 = J(50, 1, 1)
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e2, E, (&X2), 1, E, N50, N50, 0, 1, E, E, E, ps, 1, 1)
mreldif(V, Vpost) < 1e-13, a5, a6 == postw, info[4]
/* frequency weights in a poststratum whose adjusted weights reach its size
   7 only up to rounding: seven observations, each a unit */
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e3, E, (&X3), 1, E, J(3, 1, 1), fw3, 1, 1, E, E, E, (J(3, 1, 1), J(3, 1, 7)), 1, 2)
mreldif(V, Vfwpost) < 1e-13, info[1], info[3]
/* no variance requested: only the summary */
V0 = J(0, 0, .)
_robust_work(V0, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, fw, 1, 1, E, st, un, E2, 1, 1)
rows(V0), info
/* one processor against eight with the smallest pieces: the same counts, sums within rounding */
F2 = (J(30, 1, .5), J(30, 1, .25))
U2 = (psu, ssu)
V1 = V8 = S1 = S8 = T1 = T8 = 1
i1 = i8 = N1
korva("quietly set processors 1")
_robust_work(V1, S1, T1, info, a5, a6, sn, sg, ce, E, e, E, px, 1, i1, sub2, w, 0, 2, F2, strat2, U2, E2, 3, 1)
I1 = info
korva("quietly set processors " + strofreal(minmax((8, c("processors_max")))[1]))
_robust_work(V8, S8, T8, info, a5, a6, sn, sg, ce, E, e, E, px, 1, i8, sub2, w, 0, 2, F2, strat2, U2, E2, 3, 1)
mreldif(V1, V8) < 1e-13, mreldif(S1, S8) < 1e-13, mreldif(T1, T8) < 1e-13, mreldif(I1, info) < 1e-14, i1 == i8
_robust_work(V8, S8, T8, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, E, st, un, E2, 1, 1)
mreldif(V8, Vst) < 1e-13
korva("quietly set processors 1")
/* every stage with units (one sweep) against a last stage of observations
   (stage by stage): units of one observation each give the same variance */
id = (1::30)
/* two stages, FPC */
iu = N1
_robust_work(V1, Vs, Vss, I1, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, N1, w, 0, 2, (J(30, 1, .5), J(30, 1, .25)), st, un, E2, 1, 1)
n1 = (sn, sg, ce); u1 = iu
iu = N1
_robust_work(V8, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, N1, w, 0, 2, (J(30, 1, .5), J(30, 1, .25)), st, (un, id), E2, 1, 1)
mreldif(V1, V8) < 1e-13, mreldif(I1, info) < 1e-14, n1 == (sn, sg, ce), u1 == iu, V8 != J(3, 3, 0)
/* three stages, FPC */
iu = N1
_robust_work(V1, Vs, Vss, I1, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, N1, w, 0, 3, (J(30, 1, .5), J(30, 1, .25), J(30, 1, .1)), strat2, (psu, ssu), E2, 1, 1)
n1 = (sn, sg, ce); u1 = iu
iu = N1
_robust_work(V8, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, N1, w, 0, 3, (J(30, 1, .5), J(30, 1, .25), J(30, 1, .1)), strat2, ((psu, ssu), id), E2, 1, 1)
mreldif(V1, V8) < 1e-13, mreldif(I1, info) < 1e-14, n1 == (sn, sg, ce), u1 == iu, V8 != J(3, 3, 0)
/* no strata, FPC */
iu = N1
_robust_work(V1, Vs, Vss, I1, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, N1, w, 0, 2, (J(30, 1, .2), J(30, 1, .5)), E, cl, E2, 1, 1)
n1 = (sn, sg, ce); u1 = iu
iu = N1
_robust_work(V8, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, N1, w, 0, 2, (J(30, 1, .2), J(30, 1, .5)), E, (cl, id), E2, 1, 1)
mreldif(V1, V8) < 1e-13, mreldif(I1, info) < 1e-14, n1 == (sn, sg, ce), u1 == iu, V8 != J(3, 3, 0)
/* a single first-stage unit, centred on the mean */
iu = N1
_robust_work(V1, Vs, Vss, I1, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, N1, w, 0, 2, (J(30, 1, .5), J(30, 1, .5)), st, un1, E2, 3, 1)
n1 = (sn, sg, ce); u1 = iu
iu = N1
_robust_work(V8, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, N1, w, 0, 2, (J(30, 1, .5), J(30, 1, .5)), st, (un1, id), E2, 3, 1)
mreldif(V1, V8) < 1e-13, mreldif(I1, info) < 1e-14, n1 == (sn, sg, ce), u1 == iu, V8 != J(3, 3, 0)
/* two stages with second-stage strata (two inside each PSU of five), FPC */
r5 = mod((1::30) :- 1, 5) :+ 1
s2 = (strat2, 1 :+ (r5 :> 2))
iu = N1
_robust_work(V1, Vs, Vss, I1, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, N1, w, 0, 2, (J(30, 1, .5), J(30, 1, .25)), s2, psu, E2, 1, 1)
n1 = (sn, sg, ce); u1 = iu
iu = N1
_robust_work(V8, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, N1, w, 0, 2, (J(30, 1, .5), J(30, 1, .25)), s2, (psu, id), E2, 1, 1)
mreldif(V1, V8) < 1e-13, mreldif(I1, info) < 1e-14, n1 == (sn, sg, ce), u1 == iu, V8 != J(3, 3, 0)
/* units numbered within their strata: a unit that begins a stratum with the
   number of the one that ended the stratum before is another unit (one
   stage, and the second of two with its own strata) */
unb = (1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 1, 1, 1, 2, 2, 2, 2, 2, 2, 1, 1, 1, 3, 3, 3, 4, 4, 4)'
_robust_work(V8, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, E, st, unb, E2, 1, 1)
mreldif(V8, Vst) < 1e-13, info[2], info[3]
su = (1, 2, 3, 4, 4)[r5]'
sb = (1, 2, 2, 1, 1)[r5]'
_robust_work(V1, Vs, Vss, I1, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 2, (J(30, 1, .5), J(30, 1, .25)), s2, (psu, su), E2, 1, 1)
_robust_work(V8, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 2, (J(30, 1, .5), J(30, 1, .25)), s2, (psu, sb), E2, 1, 1)
mreldif(V1, V8) < 1e-13, mreldif(I1, info) < 1e-14, V8 != J(3, 3, 0)
/* an order of the observations, last to first: the same strata and units
   met in reverse, the same variance (one stage, and two with FPC) */
rev = (30::1)
_robust_work(V8, Vs, Vss, info, a5, a6, sn, sg, ce, rev, e, E, px, 1, E, N1, w, 0, 1, E, st, un, E2, 1, 1)
mreldif(V8, Vst) < 1e-13, info[2], info[3]
_robust_work(V8, Vs, Vss, info, a5, a6, sn, sg, ce, rev, e, E, px, 1, E, N1, w, 0, 2, (J(30, 1, .5), J(30, 1, .25)), strat2, (psu, ssu), E2, 1, 1)
mreldif(V8, V2stage) < 1e-13
/* an omitted stratum, no FPC */
iu = N1
_robust_work(V1, Vs, Vss, I1, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, sub2, w, 0, 2, E, st, un, E2, 1, 1)
n1 = (sn, sg, ce); u1 = iu
iu = N1
_robust_work(V8, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, iu, sub2, w, 0, 2, E, st, (un, id), E2, 1, 1)
mreldif(V1, V8) < 1e-13, mreldif(I1, info) < 1e-14, n1 == (sn, sg, ce), u1 == iu, V8 != J(3, 3, 0)
korva("quietly set processors " + strofreal(minmax((8, c("processors_max")))[1]))
_robust_work(V8, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 3, (J(30, 1, .5), J(30, 1, .25), J(30, 1, .1)), strat2, (psu, ssu, id), E2, 1, 1)
_robust_work(V1, Vs, Vss, I1, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 3, (J(30, 1, .5), J(30, 1, .25), J(30, 1, .1)), strat2, (psu, ssu), E2, 1, 1)
mreldif(V1, V8) < 1e-13, mreldif(I1, info) < 1e-14
_robust_work(V8, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 2, (J(30, 1, .2), J(30, 1, .5)), E, (cl, id), E2, 1, 1)
_robust_work(V1, Vs, Vss, I1, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 2, (J(30, 1, .2), J(30, 1, .5)), E, cl, E2, 1, 1)
mreldif(V1, V8) < 1e-13, mreldif(I1, info) < 1e-14
korva("quietly set processors 1")
/* statuses: no observations, shapes, weight kind, poststratum sizes, FPC */
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, E, E, J(1, 0, NULL), J(1, 0, .), E, E, E, 0, 1, E, E, E, E2, 1, 1)
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, E, st, (un, un, un), E2, 1, 1)
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 3, 1, E, st, un, E2, 1, 1)
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e2, E, (&X2), 1, E, N50, N50, 0, 1, E, E, E, (ps[., 1], ps[., 2] :- 40), 1, 1)
P6 = ps
P6[2, 2] = 30.01
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e2, E, (&X2), 1, E, N50, N50, 0, 1, E, E, E, P6, 1, 1)
P6[2, 2] = 30.0000001
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e2, E, (&X2), 1, E, N50, N50, 0, 1, E, E, E, P6, 1, 1)
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, -fpcv, st, un, E2, 1, 1)
F8 = fpcv
F8[2] = .3
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, F8, st, un, E2, 1, 1)
/* the same faults in two stages, met by the one sweep over both: a fraction
   that varies inside a second-stage and inside a first-stage stratum */
F9 = (J(30, 1, .5), J(30, 1, .25))
F9[4, 2] = .3
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 2, F9, strat2, (psu, ssu), E2, 1, 1)
F9[4, 2] = .25
F9[7, 1] = .6
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 2, F9, strat2, (psu, ssu), E2, 1, 1)
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, J(30, 1, 2), st, un, E2, 1, 1)
/* a census: every first-stage FPC 1, each stratum certain */
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, N1, st, un, E2, 1, 1)
V == J(3, 3, 0), info[7], ce
/* argument faults */
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, E, st, un, E2, 1, -1)
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, w, 0, 1, E, st, un, E2, 4, 1)
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, (E, E), e, E, px, 1, E, N1, w, 0, 1, E, st, un, E2, 1, 1)
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, 1, 1, E, N1, w, 0, 1, E, st, un, E2, 1, 1)
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, J(1, 1, NULL), 0, E, N1, w, 0, 1, E, st, un, E2, 1, 1)
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, px, 1, E, N1, "w", 0, 1, E, st, un, E2, 1, 1)
_robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, J(30, 1, 31), e, E, px, 1, E, N1, w, 0, 1, E, st, un, E2, 1, 1)
end
quietly set debug on
set vx MIN_SVY
quietly set debug off
