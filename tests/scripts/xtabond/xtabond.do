* The dynamic-panel instrument commands against numpy's sums
* (tests/ref/xtabond_ref.py): four panels of six periods with observations
* out of the sample and missing values, ten lagged-level columns and two
* filled at every period.
quietly run xtabond.values
quietly run xtabond.pdata
program define same
  args got ref
  display "`ref' " (mreldif(`got', `ref') < 1e-12)
end
program define sums
  local zv y y y y y y y y y y
  local ti 3 4 4 5 5 5 6 6 6 6
  local lv 2 2 3 2 3 4 2 3 4 5
  local ind x
  local inst z
  local wv yl x
  local o zimat(Zi) zivars(zv) timac(ti) lvmac(lv) indmac(ind) instmac(inst) touse(tu) ivar(id) tvar(t) imax(4) tmin(3) tmax(6) lags(1) zwords(10) indwords(1) instwords(1)
  _xtzv e, `o' zvname(ZV)
  same ZV ref_zv
  _xta2 e, `o' a2name(A2) hzname(HZ)
  same A2 ref_A2
  same HZ ref_hz
  matrix T = A2'
  display "A2 symmetric " (mreldif(A2, T) == 0)
  _xtzw y, aname(A) zwname(ZW) zyname(ZY) hzname(s1) hztname(s2) zitname(s3) `o' wvmac(wv) wwords(2)
  same A ref_A
  same ZY ref_zy
  same ZW ref_zw
  matrix T = A'
  display "A symmetric " (mreldif(A, T) == 0)
  _xtwhw w, zhname(ZH) wwname(WW) hwname(s4) wtname(s5) `o' wvmac(wv) wwords(2)
  scalar whw = r(wHw)
  same ZH ref_zh
  same WW ref_ww
  display "ref_whw " (reldif(whw, ref_whw) < 1e-12)
  _xtwhw w, zhname(ZH) wwname(WW) hwname(s4) wtname(s5) res1(rr) `o' wvmac(wv) wwords(2)
  scalar whw = r(wHw)
  same ZH ref_zh1
  same WW ref_ww
  display "ref_whw1 " (reldif(whw, ref_whw1) < 1e-12)
end
sums
* the scratch matrices are gone, the results stay
matrix dir
