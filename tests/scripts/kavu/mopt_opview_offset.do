* An offset that is a dataset view of time-series-operated variables is read
* through the view like any other offset: the evaluators give what the same
* offset copied into a matrix gives (the copy is checked against
* statsmodels in mopt.do).
clear
set obs 12
generate t = _n
tsset t
generate double y = mod(_n, 3) > 0
generate double yo = 1 + mod(_n * 7, 3)
generate double x = _n / 4
generate double o = sin(_n)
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
/* the evaluators, offset as a view and as its copy */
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
end
