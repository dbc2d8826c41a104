* The optimiser's off-diagonal Hessian blocks over factor-variable designs,
* which _mopt_matsum_xy forms through the cross-product engine, and the
* score sums and diagonal blocks with the skip flag: against
* numpy (mopt_fv.inc, tests/ref/kbi_mopt_fv_ref.py) and against the same
* sums over the designs copied into ordinary matrices. Designs i.group,
* c.x#i.group, i.a#i.b and plain variables, with weights, missing values
* (skipped, or making lnf missing), base and omitted columns, either design
* absent, a one-row Hessian weight, views over observation lists, subviews
* and views of different observations.
quietly include mopt_fv.inc
kavu
G = XG = AB = P = H = .
kr_view(G, ., "i.group")
kr_view(XG, ., "c.x#i.group")
kr_view(AB, ., "i.a#i.b")
kr_view(P, ., ("x", "z"))
Gd = G
XGd = XG
ABd = AB
Pd = P
(isview(Gd), cols(Gd), cols(XGd), cols(ABd), cols(Pd))
w = kr_data(., "w")
d = kr_data(., "d")
d0 = kr_data(., "d0")
lnf = 0
/* factor blocks on both sides, the skip flag on: base columns are zero */
H = _mopt_matsum_xy(&G, 1, &XG, 1, &w, d, lnf, 1)
round(H, 1e-6)
(mreldif(H, RGXG) < 1e-13, mreldif(H, _mopt_matsum_xy(&Gd, 1, &XGd, 1, &w, d, lnf, 1)) < 1e-13, lnf)
H = _mopt_matsum_xy(&G, 0, &AB, 0, &w, d, lnf, 1)
(rows(H), cols(H), mreldif(H, RGAB) < 1e-13, mreldif(H, _mopt_matsum_xy(&Gd, 0, &ABd, 0, &w, d, lnf, 1)) < 1e-13)
/* a factor design with a plain view, either way round */
H = _mopt_matsum_xy(&AB, 0, &P, 1, NULL, d, lnf, 1)
(rows(H), cols(H), mreldif(H, RABP) < 1e-13, mreldif(H, _mopt_matsum_xy(&ABd, 0, &Pd, 1, NULL, d, lnf, 1)) < 1e-13)
H = _mopt_matsum_xy(&P, 1, &AB, 1, &w, d, lnf, 1)
(rows(H), cols(H), mreldif(H, RPAB) < 1e-13, mreldif(H, _mopt_matsum_xy(&Pd, 1, &ABd, 1, &w, d, lnf, 1)) < 1e-13)
/* one design absent: the constant's row or column */
H = _mopt_matsum_xy(NULL, 1, &G, 1, &w, d, lnf, 1)
(rows(H), cols(H), mreldif(H, RcG) < 1e-13, mreldif(H, _mopt_matsum_xy(NULL, 1, &Gd, 1, &w, d, lnf, 1)) < 1e-13)
H = _mopt_matsum_xy(&XG, 1, NULL, 1, &w, d, lnf, 1)
(rows(H), cols(H), mreldif(H, RXGc) < 1e-13, mreldif(H, _mopt_matsum_xy(&XGd, 1, NULL, 1, &w, d, lnf, 1)) < 1e-13)
H = _mopt_matsum_xy(&XG, 1, NULL, 0, &w, d, lnf, 1)
(rows(H), cols(H))
/* a one-row Hessian weight serves every observation */
H = _mopt_matsum_xy(&XG, 0, &AB, 1, &w, 2, lnf, 1)
(mreldif(H, RXGAB2) < 1e-13, mreldif(H, _mopt_matsum_xy(&XGd, 0, &ABd, 1, &w, 2, lnf, 1)) < 1e-13, lnf)
/* without the skip flag a missing design value makes lnf missing, */
H = _mopt_matsum_xy(&G, 1, &XG, 1, &w, d, lnf)
lnf
/* unless its Hessian weight is 0 */
lnf = 0
H = _mopt_matsum_xy(&G, 1, &XG, 1, &w, d0, lnf)
(mreldif(H, RGXG0) < 1e-13, lnf)
H = _mopt_matsum_xy(&G, 1, &XG, 1, &w, d0, lnf, 0)
(mreldif(H, RGXG0) < 1e-13, lnf)
/* a missing Hessian weight makes lnf missing even with the skip flag */
dm = d
dm[3] = .
H = _mopt_matsum_xy(&G, 1, &XG, 1, &w, dm, lnf, 1)
lnf
lnf = 0
H = _mopt_matsum_xy(&G, 1, &XG, 1, &w, ., lnf, 1)
(lnf, rows(H), cols(H), sum(abs(H)))
/* lnf missing on entry: a zero block, lnf stays missing */
H = _mopt_matsum_xy(&G, 1, &XG, 1, &w, d, lnf, 1)
(lnf, rows(H), cols(H), sum(abs(H)))
lnf = 0
/* views over observation lists: the complete cases of i.a#i.b */
ABn = Pn = .
kr_view(ABn, ., "i.a#i.b", 0)
kr_view(Pn, kr_viewobs(ABn), ("x", "z"))
dn = d[kr_viewobs(ABn)]
H = _mopt_matsum_xy(&ABn, 1, &Pn, 0, NULL, dn, lnf, 1)
ABnd = ABn
Pnd = Pn
(rows(ABn), mreldif(H, _mopt_matsum_xy(&ABnd, 1, &Pnd, 0, NULL, dn, lnf, 1)) < 1e-13, lnf)
/* a subview without the base column, and a plain view of one variable twice */
Gs = XX = .
kr_subview(Gs, G, ., (2, 3))
Gsd = Gs
H = _mopt_matsum_xy(&Gs, 1, &AB, 0, &w, d, lnf, 1)
(cols(Gs), mreldif(H, _mopt_matsum_xy(&Gsd, 1, &ABd, 0, &w, d, lnf, 1)) < 1e-13, mreldif(H[1..2, .], RGAB[2..3, .]) < 1e-13)
kr_view(XX, ., ("x", "x"))
XXd = XX
H = _mopt_matsum_xy(&XX, 0, &G, 1, &w, d, lnf, 1)
(rows(H), cols(H), mreldif(H, _mopt_matsum_xy(&XXd, 0, &Gd, 1, &w, d, lnf, 1)) < 1e-13)
/* views of different observations are read row by row */
Ga = XGb = .
kr_view(Ga, (1, 9), "i.group")
kr_view(XGb, (10, 18), "c.x#i.group")
Gad = Ga
XGbd = XGb
H = _mopt_matsum_xy(&Ga, 1, &XGb, 1, NULL, d[1..9], lnf, 1)
(mreldif(H, _mopt_matsum_xy(&Gad, 1, &XGbd, 1, NULL, d[1..9], lnf, 1)) < 1e-13, lnf)
/* the score sum and the diagonal block skip the same observations */
GX = .
kr_view(GX, ., "i.group x")
GXd = GX
H = _mopt_vecsum(&G, 1, &w, d, 1, lnf, 1)
(mreldif(H, RvG) < 1e-13, mreldif(H, _mopt_vecsum(&Gd, 1, &w, d, 1, lnf, 1)) < 1e-13, lnf)
H = _mopt_matsum_xx(&GX, 1, &w, d, lnf, 1)
(mreldif(H, RxxGX) < 1e-13, mreldif(H, _mopt_matsum_xx(&GXd, 1, &w, d, lnf, 1)) < 1e-13, lnf)
H = _mopt_vecsum(&Gs, 1, &w, d, 1, lnf, 1)
(mreldif(H, RvG[2..4]) < 1e-13, lnf)
/* the views still read their data after the sums */
mreldif(G, Gd) + mreldif(XG, XGd) + mreldif(AB, ABd)
end
* Forty copies of the data on four processors: the engine's parallel
* sums against the plain sums of the copied designs.
expand 40
quietly set processors `=min(4, c(processors_max))'
kavu
kr_view(G, ., "i.group")
kr_view(XG, ., "c.x#i.group")
kr_view(AB, ., "i.a#i.b")
Gd = G
XGd = XG
ABd = AB
w = kr_data(., "w")
d = kr_data(., "d")
lnf = 0
H = _mopt_matsum_xy(&G, 1, &XG, 1, &w, d, lnf, 1)
(rows(G), mreldif(H, 40 * RGXG) < 1e-13, mreldif(H, _mopt_matsum_xy(&Gd, 1, &XGd, 1, &w, d, lnf, 1)) < 1e-13)
H = _mopt_matsum_xy(&XG, 0, &AB, 1, &w, d, lnf, 1)
(mreldif(H, _mopt_matsum_xy(&XGd, 0, &ABd, 1, &w, d, lnf, 1)) < 1e-13, lnf)
H = _mopt_matsum_xy(&G, 1, &XG, 1, &w, d, lnf)
lnf
end
quietly set processors 1
