* summarize and assert on several threads: with the parallel thresholds
* lowered, small data take the parallel path. Two runs with the same
* processors setting agree exactly; one and eight processors agree within
* 1e-13 (relative), counts exactly.
set debug on
set vx MIN_SUMM 2
set vx MIN_KRASSERT 2
set debug off
set obs 5000
generate double x = sin(_n) * 1000 + _n / 7
generate double y = cond(mod(_n, 11) == 0, ., exp(cos(_n)))
generate w = mod(_n, 4)
generate byte keep = mod(_n, 3) != 0
program define run_all
  args p
  quietly set processors `=min(`p', c(processors_max))'
  local i 0
  foreach spec in "x y" "x [aw=w]" "y [fw=w]" "x [iw=w]" "x y if keep" "y [aw=w] if keep in 10/4000" {
    quietly summarize `spec'
    foreach s in N sum_w mean Var sd min max sum {
      scalar r`p'_`i'_`s' = r(`s')
    }
    local ++i
  }
  capture assert x > 0
  scalar a`p'_rc = _rc
  quietly capture noisily assert x > 0 if keep
  quietly set processors 1
end
program define compare
  args p q
  local ok 1
  forvalues i = 0/5 {
    foreach s in N sum_w mean Var sd min max sum {
      if "`s'" == "N" | "`s'" == "min" | "`s'" == "max" local ok = `ok' & (scalar(r`p'_`i'_`s') == scalar(r`q'_`i'_`s'))
      else local ok = `ok' & (reldif(scalar(r`p'_`i'_`s'), scalar(r`q'_`i'_`s')) < 1e-13)
    }
  }
  display "processors `p' and `q' agree: " `ok'
end
run_all 1
run_all 8
compare 1 8
scalar list a1_rc a8_rc
* a second run with eight processors is the same bit for bit
forvalues i = 0/5 {
  foreach s in N sum_w mean Var sd min max sum {
    scalar s8_`i'_`s' = scalar(r8_`i'_`s')
  }
}
run_all 8
local same 1
forvalues i = 0/5 {
  foreach s in N sum_w mean Var sd min max sum {
    local same = `same' & (scalar(s8_`i'_`s') == scalar(r8_`i'_`s'))
  }
}
display "two runs agree: " `same'
* the counts of assert
quietly set processors `=min(8, c(processors_max))'
assert x > 0
assert x > 0 if keep
assert x > -2000 in 100/4900
quietly set processors 1
assert x > 0
assert x > 0 if keep
