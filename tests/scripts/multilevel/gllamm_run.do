* The multilevel likelihood kernels on a small two-level model: means and
* binomial log densities, ordinal log probabilities, and three quadrature
* points of the level-2 step with posterior means, on one and on four
* processors.
set obs 8
generate byte c = ceil(_n / 3)
generate double xb = (_n - 4) / 2
generate double zu = 0.25
generate byte y = mod(_n, 2)
generate byte n = 1
generate double mu = .
generate double ll = .
_gllamm_fl ll mu, y(y) xb(xb) zu(zu) denom(n) family(binom) link(logit)
list xb mu ll, noobs
generate double kap1 = -0.5
generate double kap2 = 0.5
generate byte yo = 1 + mod(_n, 3)
generate double lo = .
matrix olog = (1)
matrix nresp = (3)
matrix resp = (1 \ 2 \ 3)
_gllamm_ord lo, y(yo) xb(xb kap1 kap2) zu(zu) nlog(1) link(oprobit) olog(olog) nresp(nresp) resp(resp)
list yo lo, noobs
* Level 2: the binomial likelihoods summed over the clusters c, three points.
generate long id = _n
foreach v in lintlv lprodlv lfaclv lfacprv extra e12 v112 {
  generate double `v' = 0
}
generate double e11 = xb
generate double v111 = xb^2
global HG_E11 e11
global HG_V111 v111
global HG_E12 e12
global HG_V112 v112
global HG_tprf 1
global HG_adapt 0
global HG_lzpr lzprobm
matrix M_nrfc = (0, 1 \ 1, 2)
matrix M_nip = (1, 1 \ 1, 1)
matrix M_zps1 = (ln(1/6), ln(2/3), ln(1/6))
forvalues p = 1/3 {
  matrix M_ip = (`p', `p')
  _gllamm_lnu, levno(2) lintlv(lintlv) lintprv(ll) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) extra(extra) lnf(lnl) prvsort(id) sortlst(c) first(`=`p'==1') what(1)
}
* ln(lintlv) - lfaclv is the log of the integral, sum_p w_p exp(lprodlv);
* e12 and v112 times exp(-lfaclv) are the sums of w_p exp(lprodlv) e11 and v111.
generate double lint = ln(lintlv) - lfaclv
list c lprodlv lint extra e12 v112, noobs
* The same three points on four processors give the same cells.
quietly set processors `=min(4, c(processors_max))'
set debug on
set vx MIN_GLLAMM 1
foreach v in lintlv lprodlv lfaclv extra e12 v112 {
  generate double `v'_1 = `v'
  quietly replace `v' = 0
}
forvalues p = 1/3 {
  matrix M_ip = (`p', `p')
  _gllamm_lnu, levno(2) lintlv(lintlv) lintprv(ll) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) extra(extra) lnf(lnl) prvsort(id) sortlst(c) first(`=`p'==1') what(1)
}
foreach v in lintlv lprodlv lfaclv extra e12 v112 {
  assert `v' == `v'_1
}
set vx MIN_GLLAMM
set debug off
quietly set processors 1
