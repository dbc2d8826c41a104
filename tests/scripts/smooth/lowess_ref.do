* _LOWESS against a hand computation of the local lines and means
* (tests/ref/smooth_ref.py: weighted least squares over each window of the
* sample sorted by x, ties by observation number; -999 marks a missing
* fit).
quietly run lowess_ref.values
set obs 30
generate double n = _n
generate double x = mod(n * 7, 11)
generate double y = mod(n * 5, 13) / 4 + n / 10
generate double s = .
program define same
  args ref
  scalar m = 0
  forvalues i = 1/30 {
    local v = cond(s[`i'] >= ., -999, s[`i'])
    scalar m = max(m, reldif(`v', `ref'[1, `i']))
  }
  display "`ref' " (m < 1e-9)
end
_LOWESS y x, lowess(s) bwidth(0.3)
same lw_line
_LOWESS y x, lowess(s) bwidth(0.3) mean
same lw_mean
_LOWESS y x, lowess(s) bwidth(0.3) noweight
same lw_nwline
_LOWESS y x, lowess(s) bw(0.3) noweight mean
same lw_nwmean
_LOWESS y x, low(s) bwidth(0.8)
same lw_wide
