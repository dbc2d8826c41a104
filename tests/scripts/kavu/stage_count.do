* The number of stages is truncated and nothing more: a count too large to
* shape the per-stage rows (or missing) is refused for want of memory by
* _robust_work() and _svy() alike, never taken as no stages at all.
kavu
N = 6
X = (1, 2 \ 3, 4 \ 5, 7 \ 1, 1 \ 2, 3 \ 0, 1)
e = (1 \ -1 \ 2 \ .5 \ -.3 \ 1)
E = J(0, 1, .)
E2 = J(0, 2, .)
one = J(N, 1, 1)
V = A = 1
Vs = Vss = info = a5 = a6 = sn = sg = ce = .
est = B = sm = stt = cn = ws = psz = pws = sw = sws = .
end
foreach m in 1 4e18 1e300 . {
    capture kavu: _robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, (&X), 1, E, one, one, 0, `m', E, E, E, E2, 1, 1)
    local r = _rc
    capture kavu: _svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, e, J(N, 0, .), E, one, E2, 0, one, `m', E, E, E, E2, 1, 0)
    display "`m'" _col(10) `r' _col(20) _rc
}
