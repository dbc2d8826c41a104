* Dataset views of time-series-operated variables in the evaluators: an
* offset or an outcome of that kind is read through the view (its settings
* refreshed, so a later tsset is followed), giving what the same values
* copied into a matrix give (the copies' path is checked against statsmodels
* in mopt.do); scores cannot be stored into such a view, so it is refused
* and the dataset keeps its values.
clear
set obs 12
generate t = _n
generate tt = 100 - _n
tsset t
generate double y = mod(_n, 3) > 0
generate double yo = 1 + mod(_n * 7, 3)
generate double x = _n / 4
generate double o = sin(_n)
generate double s = 5
kavu
O = .
kr_view(O, (2, 12), "L.o")
Om = kr_data((2, 12), "L.o")
X = kr_data((2, 12), "x")
Y = kr_data((2, 12), "y")
YO = kr_data((2, 12), "yo")
oo = (1, 2, 3)
oi = (0, 0)
lnf = lnf0 = .
info = .
g = g0 = .
H = H0 = .
/* an operated offset, as a view and as its copy */
_mopt_logit_d2(2, Y, &X, &Om, NULL, (0.3, -0.2), lnf0, info, g0, H0)
_mopt_logit_d2(2, Y, &X, &O, NULL, (0.3, -0.2), lnf, info, g, H)
(lnf == lnf0, g == g0, H == H0, lnf0 < 0)
_mopt_probit_e2(2, Y, &X, &Om, NULL, (0.3, -0.2), lnf0, info, g0, H0)
_mopt_probit_e2(2, Y, &X, &O, NULL, (0.3, -0.2), lnf, info, g, H)
(lnf == lnf0, g == g0, H == H0, lnf0 < 0)
_mopt_ologit_d2(2, YO, &X, &Om, NULL, (0.3, -0.5, 0.5), lnf0, (&oo, &oi), g0, H0)
_mopt_ologit_d2(2, YO, &X, &O, NULL, (0.3, -0.5, 0.5), lnf, (&oo, &oi), g, H)
(lnf == lnf0, g == g0, H == H0, lnf0 < 0)
_mopt_oprobit_e2(2, YO, &X, &Om, NULL, (0.3, -0.5, 0.5), lnf0, (&oo, &oi), g0, H0)
_mopt_oprobit_e2(2, YO, &X, &O, NULL, (0.3, -0.5, 0.5), lnf, (&oo, &oi), g, H)
(lnf == lnf0, g == g0, H == H0, lnf0 < 0)
/* operated outcomes made before the time variable changes */
LY = LYO = .
kr_view(LY, (2, 12), "L.y")
kr_view(LYO, (2, 12), "L.yo")
mo = (1, 2, 3)
base = 1
mi = (0, 0)
end
sort tt
tsset tt
kavu
_mopt_logit_d2(2, LY, &X, NULL, NULL, (0.3, -0.2), lnf, info, g, H)
l1 = lnf
_mopt_oprobit_d2(2, LYO, &X, NULL, NULL, (0.3, -0.5, 0.5), lnf, (&oo, &oi), g, H)
l2 = lnf
_mopt_mlogit_d2(2, LYO, &X, NULL, (0.1, 0.2, -0.3, 0.1), lnf, (&mo, &base, &mi), g, H)
l3 = lnf
LYm = kr_data((2, 12), "L.y")
LYOm = kr_data((2, 12), "L.yo")
_mopt_logit_d2(2, LYm, &X, NULL, NULL, (0.3, -0.2), lnf, info, g, H)
(l1 == lnf, lnf < 0)
_mopt_oprobit_d2(2, LYOm, &X, NULL, NULL, (0.3, -0.5, 0.5), lnf, (&oo, &oi), g, H)
(l2 == lnf, lnf < 0)
_mopt_mlogit_d2(2, LYOm, &X, NULL, (0.1, 0.2, -0.3, 0.1), lnf, (&mo, &base, &mi), g, H)
(l3 == lnf, lnf < 0)
/* scores into an operated view */
S = S2 = .
kr_view(S, (2, 12), "L.s")
kr_view(S2, (2, 12), "L.s F.s")
_mopt_logit_e2(1, Y, &X, NULL, NULL, (0.3, -0.2), lnf, info, S, H)
_mopt_ologit_e2(1, YO, NULL, NULL, NULL, (-0.5, 0.5), lnf, (&oo, &oi), S2, H)
_mopt_mlogit_e2(1, YO, &X, NULL, (0.1, 0.2, -0.3, 0.1), lnf, (&mo, &base, &mi), S2, H)
end
summarize s
