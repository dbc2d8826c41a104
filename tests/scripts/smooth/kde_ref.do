* _KDE and _KDE2 against tests/ref/smooth_ref.py: the gaussian density of
* statsmodels' KDEUnivariate, unweighted and with frequency weights, the
* other kernels, importance and analytic weights, the squared kernel, and
* points exactly one bandwidth away from the data.
quietly run kde_ref.values
set obs 40
generate double n = _n
generate double x = mod(n * 7, 11) + n / 8
generate double at = -1 + n * 0.5
generate w = mod(n, 3) + 1
generate double d = .
program define same
  args ref tol
  local n = colsof(`ref')
  scalar m = 0
  forvalues i = 1/`n' {
    scalar m = max(m, reldif(d[`i'], `ref'[1, `i']))
  }
  display "`ref' " (m < `tol')
end
_KDE x, at(at) kde(d) width(1.5) gaussian
same sm_gau 1e-12
_KDE x [fweight = w], at(at) kde(d) width(1.5) gau
same sm_gau_fw 1e-12
* The generic weight is taken as frequency weights.
_KDE x [weight = w], at(at) kde(d) width(1.5) gau
same sm_gau_fw 1e-12
_KDE x [aweight = w], at(at) kde(d) width(1.5) gau
same sm_gau_fw 1e-12
foreach k in epanechnikov epan2 biweight cosine gaussian parzen rectangle triangle {
  _KDE x, at(at) kde(d) width(1.5) `k'
  same k_`k' 1e-12
}
* No kernel word: epanechnikov; ep abbreviates it.
_KDE x, at(at) kde(d) width(1.5)
same k_epanechnikov 1e-12
_KDE x, at(at) kde(d) width(1.5) ep
same k_epanechnikov 1e-12
_KDE x [iweight = w], at(at) kde(d) width(1.5) bi
same k_iw 1e-12
_KDE2 x, at(at) kde(d) width(1.5) gau
same k2_gau 1e-12
_KDE2 x [aweight = w], at(at) kde(d) width(1.5) par
same k2_aw 1e-12
* Support edges: integer data, points at whole bandwidths.
preserve
drop _all
set obs 5
generate double x = _n - 1
generate double at = 2 in 1
replace at = 0.5 in 2
replace at = 4.5 in 3
generate double d = .
foreach k in epanechnikov epan2 biweight cosine gaussian parzen rectangle triangle {
  _KDE x, at(at) kde(d) width(1) `k'
  same e_`k' 1e-12
}
restore
