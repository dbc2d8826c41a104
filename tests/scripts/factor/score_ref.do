* score_cmd8 against numpy (tests/ref/score_ref.py): regression scores of
* three principal factors after varimax and after promax, and a score asked
* for alone or with fewer new variables than factors is the same score.
quietly run score_ref.values
set obs 40
generate double n = _n
generate double f1 = mod(n * 7, 11) - 5
generate double f2 = mod(n * 5, 13) - 6
generate double f3 = mod(n * 3, 17) - 8
local e1 (mod(n * 3, 7) - 3)
local e2 (mod(n * 11, 5) - 2)
local e3 (mod(n * 13, 9) - 4)
local e4 (mod(n * 17, 7) - 3)
local e5 (mod(n * 19, 11) - 5)
local e6 (mod(n * 23, 5) - 2)
local e7 (mod(n * 29, 9) - 4)
local e8 (mod(n * 31, 7) - 3)
local e9 (mod(n * 37, 11) - 5)
forvalues j = 1/9 {
  local a = mod(`j' - 1, 3) + 1
  local b = mod(`j', 3) + 1
  generate double x`j' = f`a' + f`b' / 4 + `e`j'' / 4 * (1 + mod(`j' - 1, 2))
}
* The largest relative difference between variables and a reference's
* columns.
program define check
  args ref vars
  local j 0
  scalar d = 0
  foreach v of local vars {
    local ++j
    forvalues i = 1/40 {
      scalar d = max(d, reldif(`v'[`i'], `ref'[`i', `j']))
    }
  }
  display "`ref' `vars' " (d < 1e-7)
end
quietly factor_cmd8 x1-x9, factors(3)
quietly rotate_cmd8, ltolerance(1e-15)
quietly score_cmd8 double v1 double v2 double v3
check ref_varimax "v1 v2 v3"
score_cmd8 double w1
check ref_varimax "w1"
quietly rotate_cmd8, promax ltolerance(1e-15)
quietly score_cmd8 double p1 double p2 double p3
check ref_promax "p1 p2 p3"
score_cmd8 double q1
check ref_promax "q1"
score_cmd8 double r1 double r2
check ref_promax "r1 r2"
* Bartlett scores where two uniquenesses are below 0: those variables get
* no weight (the inverse of the uniquenesses drops their pivots) and the
* others still score.
drop _all
set obs 40
generate double n = _n
generate double f1 = mod(n * 7, 11) - 5
generate double f2 = mod(n * 5, 13) - 6
generate double x1 = f1 + (mod(n * 3, 7) - 3) / 2
generate double x2 = f1 + f2 / 4 + (mod(n * 11, 5) - 2)
generate double x3 = f1 / 2 + (mod(n * 13, 9) - 4) / 2
generate double x4 = f2 + (mod(n * 17, 7) - 3)
generate double x5 = f2 + f1 / 4 + (mod(n * 19, 11) - 5) / 2
generate double x6 = f2 / 2 + (mod(n * 23, 5) - 2)
quietly factor_cmd8 x1-x6, ipf factors(3)
score_cmd8 double b1 double b2 double b3, bartlett
check ref_bartlett_heywood "b1 b2 b3"
