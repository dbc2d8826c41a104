* Poststratum sizes met piece by piece: a size of 0 after a size of 5 in
* one poststratum is a disagreement wherever a parallel run cuts the
* sample into pieces; zeros before the first size are not. For every cut
* q (the zeros from observation q + 1 on, or up to q), on one processor
* and on up to eight: the cuts at which _robust_work() returns a status
* other than 6 (other than 0), then the same with _svy()'s return codes
* 464 (0).
quietly set debug on
set vx MIN_SVY 1
quietly set debug off
kavu
N = 40
X = (1::N) :/ 10
e = sin(1::N)
E = J(0, 1, .)
E2 = J(0, 2, .)
one = J(N, 1, 1)
V = A = 1
Vs = Vss = info = a5 = a6 = sn = sg = ce = .
est = B = sm = stt = cn = ws = psz = pws = sw = sws = .
procs = (1, minmax((8, c("processors_max")))[1])
miss = J(2, 2, 0)
for (p = 1; p <= 2; p++) {
    korva("quietly set processors " + strofreal(procs[p]))
    for (q = 1; q < N; q++) {
        st = _robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, (&X), 1, E, one, one, 0, 1, E, E, E, (one, 5 :* ((1::N) :<= q)), 1, 1)
        miss[1, p] = miss[1, p] + (st != 6)
        st = _robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, (&X), 1, E, one, one, 0, 1, E, E, E, (one, 5 :* ((1::N) :> q)), 1, 1)
        miss[2, p] = miss[2, p] + (st != 0)
    }
}
(miss[1, .], miss[2, .])
end
kavu: procs = (1, minmax((8, c("processors_max")))[1])
kavu: miss = J(2, 2, 0)
forvalues p = 1/2 {
    kavu: korva("quietly set processors " + strofreal(procs[`p']))
    forvalues q = 1/39 {
        capture kavu: _svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, e, J(N, 0, .), E, one, E2, 0, one, 1, E, E, E, (one, 5 :* ((1::N) :<= `q')), 1, 0)
        kavu: miss[1, `p'] = miss[1, `p'] + (`=_rc' != 464)
        capture kavu: _svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, e, J(N, 0, .), E, one, E2, 0, one, 1, E, E, E, (one, 5 :* ((1::N) :> `q')), 1, 0)
        kavu: miss[2, `p'] = miss[2, `p'] + (`=_rc' != 0)
    }
}
kavu: (miss[1, .], miss[2, .])
quietly set processors 1
quietly set debug on
set vx MIN_SVY
quietly set debug off
