* _qreg against scipy's linprog (tests/ref/qreg_ref.py): coefficients at
* three quantiles, without a constant and with frequency weights, and the
* r() results computed from the reference fit.
quietly run qreg_ref.values
set obs 43
generate double n = _n
generate double x1 = mod(n * 7, 11) + n / 8
generate double x2 = mod(n * 5, 13) / 4
generate double y = 2 + 0.5 * x1 - 0.25 * x2 + (sqrt(n * 3) - floor(sqrt(n * 3)) - 0.5) * 4 * (1 + x1 / 16)
generate w = mod(n, 3) + 1
program define check
  args tag
  matrix b = e(b)
  matrix r = (r(sum_adev), r(sum_w), r(q_v), r(sum_rdev), r(f_r), r(j1_r), r(j2_r))
  display "`tag' b " (mreldif(b, ref_b`tag') < 1e-9) "  r() " (mreldif(r, ref_r`tag') < 1e-9) "  N " r(N) "  df_m " r(df_m) "  convcode " r(convcode)
end
quietly _qreg y x1 x2, quantile(.25)
check 25
display r(q) " " r(tolerance) " " r(ic) " " "`r(basis)'"
quietly _qreg y x1 x2
check 50
quietly _qreg y x1 x2, quantile(.75)
check 75
quietly _qreg y x1 x2, quantile(.5) noconstant
check nc
display "`: colnames e(b)'"
quietly _qreg y x1 x2 [fweight = w], quantile(.25)
check fw
* The frequency weights give the fit of the expanded data.
matrix bfw = e(b)
scalar adev = r(sum_adev)
preserve
expand w
quietly _qreg y x1 x2, quantile(.25)
matrix bx = e(b)
display mreldif(bx, bfw) < 1e-9 " " reldif(r(sum_adev), adev) < 1e-9 " " r(N)
restore
* Covariates far from zero: the slopes, the sums of deviations and the
* density estimate are those of the reference fit; only the constant moves.
program define shifted
  args tag s rc
  matrix b = e(b)
  matrix r = (r(sum_adev), r(sum_w), r(q_v), r(sum_rdev), r(f_r), r(j1_r), r(j2_r))
  matrix ref = ref_b`tag'
  matrix slopes = b[1, 1..2]
  matrix refslopes = ref[1, 1..2]
  scalar refcons = ref[1, 3] - `s' * (ref[1, 1] + ref[1, 2])
  display "`tag' shifted by `s': rc `rc'  slopes " (mreldif(slopes, refslopes) < 1e-9) "  _cons " (reldif(b[1, 3], refcons) < 1e-9) "  r() " (mreldif(r, ref_r`tag') < 1e-9)
end
foreach s in 1e4 1e7 {
  generate double s1 = x1 + `s'
  generate double s2 = x2 + `s'
  capture quietly _qreg y s1 s2, quantile(.5)
  shifted 50 `s' `=_rc'
  capture quietly _qreg y s1 s2 [fweight = w], quantile(.25)
  shifted fw `s' `=_rc'
  drop s1 s2
}
* Integer data: besides the basis observations many residuals are 0, and
* the density window spans them all.
clear
set obs 40
generate double n = _n
generate double x1 = mod(n * 3, 5)
generate double x2 = mod(n * 7, 4)
generate double y = mod(n * 11, 8)
foreach tag in 01 75 99 {
  quietly _qreg y x1 x2, quantile(0.`tag')
  check t`tag'
}
