* Standard weights met piece by piece: a standard weight of 0 after a
* weight of .3 in one standard stratum and group is a disagreement
* wherever a parallel run cuts the sample into pieces; zeros before the
* first weight are not. For every cut q (the zeros from observation q + 1
* on, or up to q), on one processor and on up to eight: the cuts at which
* _svy() returns a code other than 466 (other than 0).
quietly set debug on
set vx MIN_SVY 1
quietly set debug off
kavu
N = 40
e = sin(1::N)
E = J(0, 1, .)
E2 = J(0, 2, .)
one = J(N, 1, 1)
V = A = 1
est = B = sm = stt = cn = ws = psz = pws = sw = sws = sn = sg = ce = .
procs = (1, minmax((8, c("processors_max")))[1])
miss = J(2, 2, 0)
end
forvalues p = 1/2 {
    kavu: korva("quietly set processors " + strofreal(procs[`p']))
    forvalues q = 1/39 {
        capture kavu: _svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, e, J(N, 0, .), E, one, (one, .3 :* ((1::N) :<= `q')), 0, one, 1, E, E, E, E2, 1, 0)
        kavu: miss[1, `p'] = miss[1, `p'] + (`=_rc' != 466)
        capture kavu: _svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, e, J(N, 0, .), E, one, (one, .3 :* ((1::N) :> `q')), 0, one, 1, E, E, E, E2, 1, 0)
        kavu: miss[2, `p'] = miss[2, `p'] + (`=_rc' != 0)
    }
}
kavu: (miss[1, .], miss[2, .])
quietly set processors 1
quietly set debug on
set vx MIN_SVY
quietly set debug off
