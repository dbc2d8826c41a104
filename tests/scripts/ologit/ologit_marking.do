* The outcome table of an unweighted sample is taken while the sample is
* marked, piece by piece on the marking's threads: the values, their
* proportions and the estimates are those of one processor, with gaps, an
* if and an in range; a 51st value stops the fit as in one pass, and
* frequency weights tabulate in observation order as before. Outcomes
* first met in descending order up to the 50 values a table holds, and zero
* met as 0 and as -0 (one value), are tabulated as in one pass.
drop _all
set obs 5000
generate double x1 = mod(_n * 37, 101) / 10
generate float x2 = mod(_n * 7, 11) / 4
generate double y = 1 + (mod(_n * 13, 17) + x1 - 2 * x2 > 4) + (mod(_n * 5, 7) + x1 > 9) + 3 * (mod(_n, 29) == 0)
replace x1 = . if mod(_n, 97) == 3
generate byte w = 1 + mod(_n, 3)
set debug on
set vx MIN_SETFA 1
set vx MIN_ORDPL 1
* The estimates are shown to the bit on one processor; on more (four, or as
* many as the machine has) they are those of one processor up to the
* rounding of sums split among the threads.
program define same
  args tag p
  if `p' == 1 {
    matrix list e(b), format(%21x)
    matrix `tag'b = e(b)
    scalar `tag'll = e(ll)
    scalar `tag'll0 = cond(missing(e(ll_0)), 0, e(ll_0))
  }
  else {
    matrix cur = e(b)
    scalar cur0 = cond(missing(e(ll_0)), 0, e(ll_0))
    display "`tag': " (mreldif(cur, `tag'b) < 1e-12) (reldif(e(ll), `tag'll) < 1e-12) (reldif(cur0, `tag'll0) < 1e-12)
  }
end
foreach p in 1 4 {
  quietly set processors `=min(`p', c(processors_max))'
  _ologit y x1 x2 if _n > 9 in 5/4990, nolog
  same o `p'
  matrix list e(cat)
  if `p' == 1 display %21x e(ll) " " %21x e(ll_0) " " e(N)
  else display e(N)
  _oprobit y x1 x2 [fweight = w], nolog
  same p `p'
  generate double many = mod(_n, 60)
  capture noisily _ologit many x1 x2
  display _rc
  drop many
  generate double desc = 50 - mod(_n * 7, 50) + (x1 > 5)
  replace desc = 50 if desc > 50
  quietly _ologit desc x1 x2
  matrix list e(cat)
  same d `p'
  if `p' == 1 display %21x e(ll) " " e(N)
  else display e(N)
  generate double zero = cond(mod(_n, 3) == 0, cond(mod(_n, 2), 0, -1 * 0), 1 + (mod(_n * 11, 13) + x1 > 11))
  quietly _ologit zero x1 x2 in 20/4000
  matrix list e(cat)
  same z `p'
  if `p' == 1 display %21x e(ll) " " e(N)
  else display e(N)
  drop desc zero
}
quietly set processors 1
