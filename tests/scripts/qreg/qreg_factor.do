* _qreg with factor-variable covariates: the design columns give the fit of
* the same model written with hand-made indicators, the base level's
* column posted as base with coefficient 0; collinear columns and empty
* cells are omitted with their notes and rules.
set obs 31
generate double n = _n
generate g = 1 + mod(_n * 7, 3)
generate h = mod(_n * 5, 2)
generate double x = mod(n * 7, 11) + n / 8
generate double y = 2 + 0.5 * x + 1.5 * (g == 2) - 0.75 * (g == 3) + (sqrt(n * 3) - floor(sqrt(n * 3)) - 0.5) * 4
generate double d1 = g == 1
generate double d2 = g == 2
generate double d3 = g == 3
generate double xd2 = x * d2
generate double xd3 = x * d3
generate double x2 = 2 * x
program define same
  args hand fv cols
  display "`cols'  b " mreldif(`hand', `fv') "  sum_adev " reldif(r(sum_adev), scalar(adev))
end
* i.g: base level 1.
foreach q in .25 .5 .75 {
  quietly _qreg y d2 d3 x, quantile(`q')
  matrix h = (0, e(b))
  scalar adev = r(sum_adev)
  quietly _qreg y i.g x, quantile(`q')
  matrix b = e(b)
  same h b "`: colnames e(b)'"
  display "q `q'  df_m " r(df_m) "  _b[1b.g] " _b[1b.g] "  N " r(N)
}
* ib2.g: base level 2.
quietly _qreg y d1 d3 x
matrix h = e(b)
matrix h = (h[1, 1], 0, h[1, 2...])
scalar adev = r(sum_adev)
quietly _qreg y ib2.g x
matrix b = e(b)
same h b "`: colnames e(b)'"
* An interaction of a factor with a continuous covariate.
quietly _qreg y d2 d3 x xd2 xd3, quantile(.4)
matrix h = e(b)
matrix h = (0, h[1, 1..2], h[1, 3], 0, h[1, 4..5], h[1, 6])
scalar adev = r(sum_adev)
quietly _qreg y i.g x c.x#i.g, quantile(.4)
matrix b = e(b)
same h b "`: colnames e(b)'"
* Collinear columns: a copy of a level's indicator and a multiple of x are
* omitted with a note and a rule, the fit unchanged.
quietly _qreg y d2 d3 x, quantile(.3)
matrix h = (0, e(b))
matrix h = (h[1, 1..4], 0, 0, h[1, 5])
scalar adev = r(sum_adev)
_qreg y i.g x d3 x2, nolog quantile(.3)
matrix b = e(b)
same h b "`: colnames e(b)'"
display r(df_m) "  " _b[o.d3] "  " _b[o.x2]

* A cell without observations.
generate double c11 = g == 1 & h == 1
generate double c20 = g == 2 & h == 0
generate double c21 = g == 2 & h == 1
generate double c30 = g == 3 & h == 0
quietly _qreg y c11 c20 c21 c30 x if !(g == 3 & h == 1), quantile(.45)
matrix h = (0, e(b))
matrix h = (h[1, 1..5], 0, h[1, 6...])
scalar adev = r(sum_adev)
_qreg y i.g#i.h x if !(g == 3 & h == 1), nolog quantile(.45)
matrix b = e(b)
same h b "`: colnames e(b)'"
display r(df_m) "  " r(N)

* A factor-variable dependent variable is still refused.
capture noisily _qreg i.g x
display _rc
