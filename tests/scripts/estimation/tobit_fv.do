* Factor-variable terms in _tobit and _cnreg: the fit on i.g gives the
* coefficients, standard errors and likelihood of the fit on hand-made
* indicators, with the base level (and a collinear term) in e(b) at 0 and
* marked in the stripe.
set obs 30
generate x = mod(_n*7, 11)
generate g = mod(_n, 3) + 1
generate y = 0.5*x - 1 + 1.5*(g==2) - 2*(g==3) + mod(_n*13, 5) - 2
generate g1 = g == 1
generate g2 = g == 2
generate g3 = g == 3
generate x2 = 2*x
generate c = cond(y <= 0, -1, 0)
program define same
  * the largest relative difference between e(b), e(V) and the hand-made
  * fit, hb and hV, the columns of e(b) listed in `cols'
  args cols
  matrix fb = e(b)
  matrix fV = e(V)
  scalar dmax = 0
  local i = 0
  foreach j of local cols {
    local ++i
    scalar dmax = max(dmax, reldif(fb[1, `j'], hb[1, `i']))
    local l = 0
    foreach m of local cols {
      local ++l
      scalar dmax = max(dmax, reldif(fV[`j', `m'], hV[`i', `l']))
    }
  }
  display "same " (dmax < 1e-7) " ll " (reldif(e(ll), hll) < 1e-9) " df_m " e(df_m)
end
* 1b.g: the base level
_tobit y g2 g3 x, ll(0) nolog
matrix hb = e(b)
matrix hV = e(V)
scalar hll = e(ll)
_tobit y i.g x, ll(0) nolog
display "`: colnames e(b)'"
same "2 3 4 5 6"
display fb[1, 1] " " fV[1, 1] " " fV[1, 2] " " e(N)
* ib3.g with x collinear with x2: x omitted with the note
_tobit y g1 g2 x2, ll(0) nolog
matrix hb = e(b)
matrix hV = e(V)
scalar hll = e(ll)
_tobit y ib3.g x x2, ll(0) nolog
display "`: colnames e(b)'"
same "1 2 5 6 7"
* _cnreg with a censoring variable, and replay
_cnreg y g2 g3 x, censored(c) nolog
matrix hb = e(b)
matrix hV = e(V)
scalar hll = e(ll)
_cnreg y i.g x, censored(c) nolog
same "2 3 4 5 6"
_cnreg
* a dependent variable cannot be a factor variable
capture noisily _tobit i.g x, ll(0)
display _rc
