* _svy(): totals, means and ratios in groups with their linearized
* variances over stratified, clustered, finite-population and two-stage
* designs, poststratified and standardized means, the SRS variances, the
* data faults and argument faults, and 1 against 8 processors; checked
* against numpy (svy.inc, tests/ref/kbi_svy_ref.py).
quietly include svy.inc
quietly set debug on
set vx MIN_SVY 1
quietly set debug off
kavu
E = J(0, 1, .)
E2 = J(0, 2, .)
X0 = J(40, 0, .)
V = A = 1
est = B = sm = stt = cn = ws = psz = pws = sw = sws = sn = sg = ce = .
/* totals of two variables in two groups, strata of units with FPC; SRS variances */
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, g, E2, 0, w, 1, fpc, st, un, E2, 1, 0)
mreldif(est, Ttot) < 1e-13, mreldif(V, Vtot) < 1e-13, mreldif(A, Atot) < 1e-13, mreldif(B, Btot) < 1e-13
sm
stt, cn
sn, sg, ce
/* means and ratios */
A = J(0, 0, .)
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x, X0, E, g, E2, 0, w, 1, E, st, un, E2, 1, 0)
mreldif(est, Emean) < 1e-13, mreldif(V, Vmean) < 1e-13
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 3, x, X0, E, g, E2, 0, w, 1, E, st, un, E2, 1, 0)
mreldif(est, Eratio) < 1e-13, mreldif(V, Vratio) < 1e-13
/* two stages: PSUs with FPC .5, SSUs with FPC .25 */
one = J(40, 1, 1)
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x[., 1], J(40, 0, .), E, one, E2, 0, w, 2, (J(40, 1, .5), J(40, 1, .25)), st, (un, ssu), E2, 1, 0)
mreldif(est, E2mean) < 1e-13, mreldif(V, V2mean) < 1e-13, sn
/* a poststratified mean and standardized means */
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x[., 1], J(40, 0, .), E, one, E2, 0, w, 1, E, st, un, post, 1, 0)
mreldif(est, Epost) < 1e-13, mreldif(V, Vpost) < 1e-13, psz
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x[., 1], J(40, 0, .), E, g, stdd, 0, w, 1, E, st, un, E2, 1, 0)
mreldif(est, Estd) < 1e-13, mreldif(V, Vstd) < 1e-13, mreldif(sw, swwant) < 1e-13
/* estimates only: no variance, the design counts left 0 */
V0 = J(0, 0, .)
_svy(est, V0, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, g, E2, 0, w, 1, fpc, st, un, E2, 1, 0)
rows(V0), mreldif(est, Ttot) < 1e-13
sm
/* a group whose weights are all 0: status 3, estimate 0, its row of V zero */
w0 = w
w0[selectindex(g :== 2)] = J(sum(g :== 2), 1, 0)
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x, X0, E, g, E2, 0, w0, 1, E, st, un, E2, 1, 0)
stt, est[2], est[4], V[2, .] == J(1, 4, 0)
/* totals in the multiplier modes, where every weight of the variance is 1:
   such a group adds nothing to the strata's sums either, so its rows of V
   are zero and the other group's variance is the one without it */
gz = g
gz[selectindex(g :== 2)] = J(sum(g :== 2), 1, 0)
for (m = 1; m <= 2; m++) {
    _svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, g, E2, 0, w0, 1, E, st, un, E2, 1, m)
    Vz = V
    _svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, gz, E2, 0, w, 1, E, st, un, E2, 1, m)
    m, mreldif(Vz[(1, 3), (1, 3)], V) < 1e-13, Vz[(2, 4), .] == J(2, 4, 0)
}
/* a single-unit stratum: mode 0 withholds the variance */
u1 = un
u1[21..40] = J(20, 1, 5)
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, g, E2, 0, w, 1, E, st, u1, E2, 0, 0)
V == J(4, 4, 0), sm[9], sg
/* every stage with units (one sweep) against a last stage of observations
   (stage by stage): units of one observation each give the same variance */
id = (1::40)
V1 = V8 = 1
g0 = g
g0[selectindex(st :== st[1])] = J(sum(st :== st[1]), 1, 0)
one = J(40, 1, 1)
/* means, two stages, FPC */
mk = J(40, 1, 1)
_svy(est, V1, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x, X0, mk, g, E2, 0, w, 2, (J(40, 1, .5), J(40, 1, .25)), st, un, E2, 1, 0)
e1 = est; s1 = sm; n1 = (sn, sg, ce); m1 = mk
mk = J(40, 1, 1)
_svy(est, V8, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x, X0, mk, g, E2, 0, w, 2, (J(40, 1, .5), J(40, 1, .25)), st, (un, id), E2, 1, 0)
mreldif(V1, V8) < 1e-13, mreldif(e1, est) < 1e-14, mreldif(s1, sm) < 1e-14, n1 == (sn, sg, ce), m1 == mk, V8 != J(rows(V8), cols(V8), 0)
/* totals, three stages, FPC */
mk = J(40, 1, 1)
_svy(est, V1, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, mk, g, E2, 0, w, 3, (J(40, 1, .5), J(40, 1, .25), J(40, 1, .1)), st, (un, ssu), E2, 1, 0)
e1 = est; s1 = sm; n1 = (sn, sg, ce); m1 = mk
mk = J(40, 1, 1)
_svy(est, V8, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, mk, g, E2, 0, w, 3, (J(40, 1, .5), J(40, 1, .25), J(40, 1, .1)), st, ((un, ssu), id), E2, 1, 0)
mreldif(V1, V8) < 1e-13, mreldif(e1, est) < 1e-14, mreldif(s1, sm) < 1e-14, n1 == (sn, sg, ce), m1 == mk, V8 != J(rows(V8), cols(V8), 0)
/* means without strata, FPC */
mk = J(40, 1, 1)
_svy(est, V1, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x, X0, mk, g, E2, 0, w, 2, (J(40, 1, .2), J(40, 1, .5)), E, un, E2, 1, 0)
e1 = est; s1 = sm; n1 = (sn, sg, ce); m1 = mk
mk = J(40, 1, 1)
_svy(est, V8, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x, X0, mk, g, E2, 0, w, 2, (J(40, 1, .2), J(40, 1, .5)), E, (un, id), E2, 1, 0)
mreldif(V1, V8) < 1e-13, mreldif(e1, est) < 1e-14, mreldif(s1, sm) < 1e-14, n1 == (sn, sg, ce), m1 == mk, V8 != J(rows(V8), cols(V8), 0)
/* poststratified ratio, two stages */
mk = J(40, 1, 1)
_svy(est, V1, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 3, x, X0, mk, one, E2, 0, w, 2, (J(40, 1, .5), J(40, 1, .25)), st, un, post, 1, 0)
e1 = est; s1 = sm; n1 = (sn, sg, ce); m1 = mk
mk = J(40, 1, 1)
_svy(est, V8, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 3, x, X0, mk, one, E2, 0, w, 2, (J(40, 1, .5), J(40, 1, .25)), st, (un, id), post, 1, 0)
mreldif(V1, V8) < 1e-13, mreldif(e1, est) < 1e-14, mreldif(s1, sm) < 1e-14, n1 == (sn, sg, ce), m1 == mk, V8 != J(rows(V8), cols(V8), 0)
/* a stratum outside every group, no FPC */
mk = J(40, 1, 1)
_svy(est, V1, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x, X0, mk, g0, E2, 0, w, 2, E, st, un, E2, 1, 0)
e1 = est; s1 = sm; n1 = (sn, sg, ce); m1 = mk
mk = J(40, 1, 1)
_svy(est, V8, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x, X0, mk, g0, E2, 0, w, 2, E, st, (un, id), E2, 1, 0)
mreldif(V1, V8) < 1e-13, mreldif(e1, est) < 1e-14, mreldif(s1, sm) < 1e-14, n1 == (sn, sg, ce), m1 == mk, V8 != J(rows(V8), cols(V8), 0)
/* one group of plain variables (the sweep's compiled runs), totals and
   means, two stages with FPC, observations outside the group and of weight 0 */
g1 = g :> 0
wz = w
wz[(2, 9, 30)] = J(3, 1, 0)
for (kd = 1; kd <= 2; kd++) {
    mk = J(40, 1, 1)
    _svy(est, V1, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, kd, x, X0, mk, g1, E2, 0, wz, 2, (J(40, 1, .5), J(40, 1, .25)), st, un, E2, 1, 0)
    e1 = est; s1 = sm; n1 = (sn, sg, ce); m1 = mk
    mk = J(40, 1, 1)
    _svy(est, V8, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, kd, x, X0, mk, g1, E2, 0, wz, 2, (J(40, 1, .5), J(40, 1, .25)), st, (un, id), E2, 1, 0)
    printf("%g %g %g %g %g %g %g\n", kd, mreldif(V1, V8) < 1e-13, mreldif(e1, est) < 1e-14, mreldif(s1, sm) < 1e-14, n1 == (sn, sg, ce), m1 == mk, V8 != J(rows(V8), cols(V8), 0))
}
/* one processor against eight */
V1 = V8 = A1 = A8 = 1
korva("quietly set processors 1")
_svy(est, V1, A1, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, g, E2, 0, w, 2, (J(40, 1, .5), J(40, 1, .25)), st, (un, ssu), E2, 1, 0)
S1 = sm
korva("quietly set processors " + strofreal(minmax((8, c("processors_max")))[1]))
_svy(est, V8, A8, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, g, E2, 0, w, 2, (J(40, 1, .5), J(40, 1, .25)), st, (un, ssu), E2, 1, 0)
mreldif(V1, V8) < 1e-13, mreldif(A1, A8) < 1e-13, mreldif(S1, sm) < 1e-14
_svy(est, V8, A8, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x, X0, E, g, E2, 0, w, 1, E, st, un, E2, 1, 0)
mreldif(V8, Vmean) < 1e-13
korva("quietly set processors 1")
/* data faults */
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, g, E2, 0, w, 1, -fpc, st, un, E2, 1, 0)
F = fpc
F[3] = .3
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, g, E2, 0, w, 1, F, st, un, E2, 1, 0)
/* the same fault in two stages, met by the one sweep over both (a mean of
   one variable): a fraction that varies inside a second-stage stratum */
F2 = (J(40, 1, .5), J(40, 1, .25))
F2[3, 2] = .3
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x[., 1], J(40, 0, .), E, one, E2, 0, w, 2, F2, st, (un, ssu), E2, 1, 0)
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, g, E2, 0, w, 1, J(40, 1, 3), st, un, E2, 1, 0)
P = post
P[5, 2] = 101
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x[., 1], X0, E, one, E2, 0, w, 1, E, st, un, P, 1, 0)
P[5, 2] = 100.00001
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x[., 1], X0, E, one, E2, 0, w, 1, E, st, un, P, 1, 0)
P[5, 2] = -1
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x[., 1], X0, E, one, E2, 0, w, 1, E, st, un, P, 1, 0)
D = stdd
ig = selectindex(g :>= 1)
D[ig[3], 2] = .5
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x[., 1], X0, E, g, D, 0, w, 1, E, st, un, E2, 1, 0)
D[ig[3], 2] = -.3
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x[., 1], X0, E, g, D, 0, w, 1, E, st, un, E2, 1, 0)
/* totals over the units alone, the first stage without strata given as
   no rows or as rows without columns, on one stage and on two stages
   whose second has no units (the last column single-unit mode 3) */
res = J(2, 3, .)
for (h = 1; h <= 2; h++) {
    for (m = 1; m <= 3; m++) {
        ss = m == 1 ? E : J(40, 0, .)
        _svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, g, E2, 0, w, h, E, ss, un, E2, m == 3 ? 3 : 1, 0)
        res[h, m] = mreldif(V, Vnost) < 1e-12
    }
}
res
/* argument faults */
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, J(0, 2, .), X0, E, E, E2, 0, E, 1, E, E, E, E2, 1, 0)
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, 0 * g, E2, 0, w, 1, E, st, un, E2, 1, 0)
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, X0, X0, E, g, E2, 0, w, 1, E, st, un, E2, 1, 0)
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 0, x, X0, E, g, E2, 0, w, 1, E, st, un, E2, 1, 0)
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, x, X0, E, g, E2, 0, w, 1, E, st, un, E2, 1, 1)
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, g, E2, 0, w, 1, E, st, un, E2, 1.5, 0)
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 3, x[., 1], X0, E, g, E2, 0, w, 1, E, st, un, E2, 1, 0)
_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 1, x, X0, E, g, E2, 0, (w, w), 1, E, st, un, E2, 1, 0)
end
quietly set debug on
set vx MIN_SVY
quietly set debug off
