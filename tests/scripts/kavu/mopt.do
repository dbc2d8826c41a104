* The optimiser's compiled evaluators and sums against statsmodels and
* numpy (mopt.inc, tests/ref/kbi_mopt_ref.py): logit and probit with an
* offset, with and without weights, in the d2 and e2 forms; multinomial
* logit; ordered logit and probit; weighted score and Hessian sums;
* haplotype frequencies of two loci by EM.
quietly include mopt.inc
kavu
lnf = .
info = .
g = .
H = .
/* logit and probit, d2: lnf, gradient, Hessian */
_mopt_logit_d2(2, y, &X, &off, NULL, b, lnf, info, g, H)
(reldif(lnf, Llnf) < 1e-13, mreldif(g, Lg) < 1e-12, mreldif(H, LH) < 1e-12, info)
_mopt_logit_d2(2, y, &X, &off, &w, b, lnf, info, g, H)
(reldif(lnf, Lwlnf) < 1e-13, mreldif(g, Lwg) < 1e-12, mreldif(H, LwH) < 1e-12, issymmetric(H))
_mopt_probit_d2(2, y, &X, &off, NULL, b, lnf, info, g, H)
(reldif(lnf, Plnf) < 1e-13, mreldif(g, Pg) < 1e-12, mreldif(H, PH) < 1e-12)
_mopt_probit_d2(2, y, &X, &off, &w, b, lnf, info, g, H)
(reldif(lnf, Pwlnf) < 1e-13, mreldif(g, Pwg) < 1e-12, mreldif(H, PwH) < 1e-12)
/* e2: the scores per observation and the same Hessian */
_mopt_logit_e2(2, y, &X, &off, NULL, b, lnf, info, g, H)
(rows(g), cols(g), mreldif(g, Ls) < 1e-12, mreldif(H, LH) < 1e-12)
_mopt_probit_e2(2, y, &X, &off, &w, b, lnf, info, g, H)
(mreldif(g, Ps) < 1e-12, mreldif(H, PwH) < 1e-12)
/* multinomial logit, base outcome 1, with a constant */
mo = (1, 2, 3)
base = 1
minf = (0, 0)
_mopt_mlogit_d2(2, ym, &X, NULL, bm, lnf, (&mo, &base, &minf), g, H)
(reldif(lnf, Mlnf) < 1e-13, mreldif(g, Mg) < 1e-12, mreldif(H, MH) < 1e-12)
/* ordered logit and probit, four outcomes */
oo = (1, 2, 3, 4)
oinf = (0, 0)
_mopt_ologit_d2(2, yo, &X, NULL, NULL, bo, lnf, (&oo, &oinf), g, H)
(reldif(lnf, Olnf) < 1e-13, mreldif(g, Og) < 1e-12, mreldif(H, OH) < 1e-12)
_mopt_ologit_d2(2, yo, &X, NULL, &w, bo, lnf, (&oo, &oinf), g, H)
(reldif(lnf, Owlnf) < 1e-13, mreldif(g, Owg) < 1e-12, mreldif(H, OwH) < 1e-12)
_mopt_oprobit_d2(2, yo, &X, NULL, NULL, bo, lnf, (&oo, &oinf), g, H)
(reldif(lnf, Qlnf) < 1e-13, mreldif(g, Qg) < 1e-12, mreldif(H, QH) < 1e-12)
_mopt_oprobit_d2(2, yo, &X, NULL, &w, bo, lnf, (&oo, &oinf), g, H)
(reldif(lnf, Qwlnf) < 1e-13, mreldif(g, Qwg) < 1e-12, mreldif(H, QwH) < 1e-12)
/* the e2 scores of the ordered models: index, then the cut-points */
_mopt_oprobit_e2(1, yo, &X, NULL, NULL, bo, lnf, (&oo, &oinf), g, H)
(rows(g), cols(g), mreldif(colsum((g[., 1] :* X, g[., 2..4])), Qg) < 1e-12)
/* weighted score and Hessian sums */
lnf = 0
mreldif(_mopt_vecsum(&X, 1, &w, s, 1, lnf), VS) < 1e-13
mreldif(_mopt_matsum_xx(&X, 1, &w, s, lnf), HXX) < 1e-13
Z = X[., 1]
mreldif(_mopt_matsum_xy(&X, 1, &Z, 0, &w, s, lnf), HXY) < 1e-13
lnf
/* haplotype frequencies by EM from equal starting values */
Ep0 = J(4, 1, 0.25)
ES = (0, 1000, 1e-13, 0)
EF = 0
Ell0 = _em_haplotype_u(J(rows(EP), 1, 1), EP, Ep0, EF, 2, ER, ES)
(mreldif(Ep0, Ep) < 1e-9, reldif(Ell0, Ell) < 1e-12, ES[2] < 1000)
end
