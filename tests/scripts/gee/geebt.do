* One _GEEBT pass against numpy's sums from the definitions
* (tests/ref/gee_ref.py): every link with its families, the scale pass
* with scores, both robust forms, time slots with gaps.
quietly run geebt.values
quietly run geebt.pdata
program define same
  args got ref
  display "`ref' " (mreldif(`got', `ref') < 1e-12)
end
* the means written into mui() and the scores, against a row of numpy's
program define samevar
  args v ref
  tempvar d
  quietly generate double `d' = reldif(`v', `ref'[1, _n])
  quietly summarize `d'
  display "`ref' " (r(max) < 1e-12)
end
program define chkpass
  args name link fam pw knb corr R
  global S_X_link `link'
  global S_X_mvar `fam'
  global S_X_pow `pw'
  global S_X_nba `knb'
  global S_X_corr `corr'
  capture drop eta
  capture drop sc
  if "`link'" == "nbinom" {
    quietly generate double eta = -abs(b_`name'[1,1]*x1 + b_`name'[1,2]*x2 + b_`name'[1,3]) - 0.05
  }
  else {
    quietly generate double eta = b_`name'[1,1]*x1 + b_`name'[1,2]*x2 + b_`name'[1,3]
  }
  quietly generate double sc = .
  local opts N(N) by(id) wvar(w) depv(y) b1(b_`name') R(`R') n(4) t(t)
  _GEEBT x1 x2, mui(eta) `opts' xx(XX) xy(XY)
  same XX xx_`name'
  same XY xy_`name'
  samevar eta mu_`name'
  scalar ph = 0
  quietly replace eta = b_`name'[1,1]*x1 + b_`name'[1,2]*x2 + b_`name'[1,3]
  if "`link'" == "nbinom" quietly replace eta = -abs(eta) - 0.05
  _GEEBT x1 x2, mui(eta) `opts' xx(XX) xy(XY) phi(ph) score(sc)
  same XX sxx_`name'
  same XY sxy_`name'
  display "sphi_`name' " (reldif(ph, sphi_`name') < 1e-12)
  samevar sc ssc_`name'
  foreach f in fwt nofwt {
    local tag = cond("`f'" == "fwt", "rf", "rn")
    local sw = cond("`f'" == "fwt", "fwt", "")
    quietly replace eta = b_`name'[1,1]*x1 + b_`name'[1,2]*x2 + b_`name'[1,3]
    if "`link'" == "nbinom" quietly replace eta = -abs(eta) - 0.05
    scalar ph = 0
    _GEEBT x1 x2, mui(eta) `opts' xx(XX) xy(XY) phi(ph) robust `sw'
    same XX `tag'xx_`name'
    same XY `tag'xy_`name'
  }
end
chkpass logpo log poiss 0 0 exchan R4
chkpass logitbi logit binom 0 0 statm RAR
chkpass probbi probit binom 0 0 arm RAR
chkpass cllbi cloglog binom 0 0 exchan R4
chkpass recga recip gamma 0 0 exchan R4
chkpass idga identity gauss 0 0 unstr RAR
chkpass powig power igauss 0.5 0 exchan R4
chkpass nbnb nbinom nbinom 0 0.7 statm RAR
chkpass opbi opower binom 0.3 0 exchan R4
chkpass logga log gamma 0 0 exchan R4
chkpass logig log igauss 0 0 statm RAR
chkpass lognb log nbinom 0 0.7 exchan R4
chkpass loggs log gauss 0 0 exchan R4
chkpass logbi log binom 0 0 exchan R4
chkpass recpo recip poiss 0 0 exchan R4
chkpass recbi recip binom 0 0 exchan R4
chkpass powpo power poiss 0.5 0 statm RAR
chkpass powbi power binom 0.5 0 exchan R4
chkpass pownb power nbinom 0.5 0.7 exchan R4
chkpass pow0po power poiss 0 0 exchan R4
chkpass op0bi opower binom 0 0 exchan R4
* the independent structure: C = D*' whatever R holds
chkpass logpoi log poiss 0 0 indep R4
* without t(): the slots are the positions in the panel
global S_X_link log
global S_X_mvar poiss
global S_X_corr exchan
global S_X_pow
global S_X_nba
quietly replace eta = b_logpo[1,1]*x1 + b_logpo[1,2]*x2 + b_logpo[1,3]
_GEEBT x1 x2, mui(eta) N(N) by(id) wvar(w) depv(y) b1(b_logpo) R(R4) n(4) xx(XX) xy(XY)
same XX xx_logpo_pos
same XY xy_logpo_pos
