* The VAR variance commands against numpy evaluations of their closed forms
* (tests/ref/var_stderr_ref.py), their checks and their work matrices.
quietly run var_stderr.values
program define chk
  args got ref
  display "`ref' " (mreldif(`got', `ref') < 1e-12)
end
* _varfstd: one equation, one coefficient: omh = 36 sum x^2 over all marked
* observations, the last one included
set obs 3
generate x = _n
generate byte tu = 1
matrix b0 = (2)
matrix t0 = (3)
matrix V2 = (1)
matrix omh = (7)
_varfstd x, qt(q) zt(z) btp(b) theta(t) omh(omh) v2(V2) tempa(ta) tempb(tb) tempc(tc) work(w) touse(tu) constant(0) step(1) eqs(1) vcols(1)
display omh[1,1]
_varfstd x in 2/3, qt(q) zt(z) btp(b) theta(t) omh(omh) v2(V2) tempa(ta) tempb(tb) tempc(tc) work(w) touse(tu) constant(0) step(1) eqs(1) vcols(1)
display omh[1,1]
* the work matrices are gone
capture display rowsof(q)
display _rc
capture display rowsof(ta)
display _rc
* two equations, a constant and two regressors, two steps
drop _all
set obs 5
generate double x1 = _n / 2
generate double x2 = 0
replace x2 = 3/4 in 1
replace x2 = -1/4 in 2
replace x2 = 1/2 in 3
replace x2 = 1/4 in 5
generate byte tu = _n != 2
matrix omh = J(2, 2, 0)
_varfstd x1 x2, qt(q) zt(z) btp(vf_B) theta(vf_T) omh(omh) v2(vf_V2) tempa(ta) tempb(tb) tempc(tc) work(w) touse(tu) constant(1) step(2) eqs(2) vcols(6)
chk omh ref_omh
* a symmetric omh receives the same
matrix omh = I(2)
_varfstd x1 x2, qt(q) zt(z) btp(vf_B) theta(vf_T) omh(omh) v2(vf_V2) tempa(ta) tempb(tb) tempc(tc) work(w) touse(tu) constant(1) step(2) eqs(2) vcols(6)
chk omh ref_omh
* a lagged regressor is read through its operator, as its copy one
* observation back (the first observation, without a lag, left out)
generate t = _n
tsset t
generate double x1lag = x1[_n - 1]
generate byte tu2 = tu & _n > 1
matrix omh = J(2, 2, 0)
_varfstd x1 x1lag, qt(q) zt(z) btp(vf_B) theta(vf_T) omh(omh) v2(vf_V2) tempa(ta) tempb(tb) tempc(tc) work(w) touse(tu2) constant(1) step(2) eqs(2) vcols(6)
matrix omlag = omh
matrix omh = J(2, 2, 0)
_varfstd x1 L.x1, qt(q) zt(z) btp(vf_B) theta(vf_T) omh(omh) v2(vf_V2) tempa(ta) tempb(tb) tempc(tc) work(w) touse(tu2) constant(1) step(2) eqs(2) vcols(6)
chk omh omlag
display omh[1,1] != 0
* errors: a missing option, a step matrix that is not there, a wrong shape
_varfstd x1 x2, qt(q) zt(z) btp(vf_B) theta(vf_T) omh(omh) v2(vf_V2) tempa(ta) tempb(tb) tempc(tc) work(w) touse(tu) constant(1) step(2) eqs(2)
_varfstd x1 x2, qt(q) zt(z) btp(vf_B) theta(vf_T) omh(omh) v2(vf_V2) tempa(ta) tempb(tb) tempc(tc) work(w) touse(tu) constant(1) step(0) eqs(2) vcols(6)
_varfstd x1 x2, qt(q) zt(z) btp(vf_B) theta(vf_T) omh(omh) v2(vf_V2) tempa(ta) tempb(tb) tempc(tc) work(w) touse(tu) constant(1) step(3) eqs(2) vcols(6)
capture display rowsof(q)
display _rc
_varfstd x1 x2, qt(q) zt(z) btp(vf_B) theta(vf_T) omh(omh) v2(vf_V2) tempa(ta) tempb(tb) tempc(tc) work(w) touse(tu) constant(1) step(2) eqs(2) vcols(4)
_varfstd x1 x2, qt(q) zt(z) btp(vf_B) theta(vf_T) omh(omh) v2(vf_V2) tempa(ta) tempb(tb) tempc(tc) work(w) touse(tu) constant(1) step(2) eqs(2) vcols(6) bogus
* _sfevdstd over two steps, and over the first step alone (the result is
* full: a square J() would be kept symmetric)
matrix sfm = J(2, 1, 9), J(2, 1, 9)
local o biga(sf_A) svari(sf_S) svarmid(wmid) tempa(wa) bigj(sf_J) tempb(wb) v2(sf_V2) svarg(sf_G) tempc(wc) svarq4j(wq4j) svarsighb(wsig) svarq4i(wq4i) svarsig0(sf_S0) svarz(sf_Z) tempd(wd) tempe(we) worka(wka) workb(wkb) workc(wkc) eqs(2)
_sfevdstd, stdsfevdm(sfm) `o' im1(1)
chk sfm ref_sf
_sfevdstd, stdsfevdm(sfm) `o' im1(0)
chk sfm ref_sf0
* a result in symmetric storage: the shared cell keeps the later pair's
* value, that of row 1 column 2, the diagonal as in a full result
matrix sfs = J(2, 2, 9)
_sfevdstd, stdsfevdm(sfs) `o' im1(1)
display (reldif(sfs[2,1], ref_sf[1,2]) < 1e-12) (reldif(sfs[1,1], ref_sf[1,1]) < 1e-12) (reldif(sfs[2,2], ref_sf[2,2]) < 1e-12)
capture display rowsof(wq4i)
display _rc
_sfevdstd, stdsfevdm(sfm) `o' im1(-1)
_sfevdstd, stdsfevdm(sfm) `o'
matrix sf_Z1 = J(3, 4, 0)
_sfevdstd, stdsfevdm(sfm) `o' im1(1)
matrix sf_Z1 = J(4, 3, 0)
_sfevdstd, stdsfevdm(sfm) `o' im1(1)
capture display rowsof(wsig)
display _rc
* _fevdstd: steps 0 and 1 with the accumulators carried, then a repeated step
matrix et1 = (1, 0)
matrix et2 = (0, 1)
program define fevd_setup
  matrix mse = J(2, 1, 0)
  matrix oms = J(2, 1, 0), J(2, 1, 0)
  matrix omb = J(2, 1, 0), J(2, 1, 0)
  matrix oerr = J(2, 1, 0), J(2, 1, 0)
  matrix z31 = J(1, 3, 0)
  matrix z32 = J(1, 3, 0)
  matrix z61 = J(1, 3, 0)
  matrix z62 = J(1, 3, 0)
end
local f zp2a(a1) et(et) phi(fe_phi) ftempa(a2) eqs(2) zp2(a3) sigu(fe_su) mse(mse) z3(z3) gname(fe_g) k2p(3) ftempb(a4) ftempc(a5) ftempd(a6) ksum(3) dname(fe_D) z6(z6) worka(a7) theta(fe_th) omegas(oms) omegab(omb) z1name(a8) z4name(a9) zp0name(a10) pname(fe_P) ftempe(a11) ftempf(a12) ftempg(a13) hname(fe_H) littled(a14) dbar(a15) v2(fe_V2) sigsig(fe_ss) omegaerr(oerr) workb(a16) workc(a17)
fevd_setup
_fevdstd, `f' im1(0)
chk mse ref_mse0
chk omb ref_om0
chk oerr ref_err0
matrix z3 = z31 \ z32
chk z3 ref_z3_0
_fevdstd, `f' im1(1)
chk mse ref_mse1
chk omb ref_om1
chk oerr ref_err1
matrix z3 = z31 \ z32
chk z3 ref_z3_1
capture display rowsof(a12)
display _rc
fevd_setup
_fevdstd, `f' im1(0)
_fevdstd, `f' im1(0)
matrix twice = 2 * ref_mse0
chk mse twice
* a response without forecast-error variance, symmetric accumulators,
* shape errors and missing options
fevd_setup
matrix fe_su = J(2, 2, 0)
_fevdstd, `f' im1(0)
quietly run var_stderr.values
fevd_setup
matrix oerr = I(2)
_fevdstd, `f' im1(0)
fevd_setup
matrix mse = J(3, 1, 0)
_fevdstd, `f' im1(0)
fevd_setup
matrix et2 = (0, 1, 0)
_fevdstd, `f' im1(0)
matrix et2 = (0, 1)
_fevdstd, `f'
capture display rowsof(a1)
display _rc
