* _ologit and _oprobit on several threads: the same estimates, variance,
* scores and count of completely determined observations as on one, up to
* the order of the sums, and identical on two runs at one thread count.
set obs 600
generate double x1 = sin(_n * 1.3) * 2 + mod(_n, 7) / 3
generate double x2 = cos(_n * 0.7)
generate double u = x1 - x2 + 3 * (sqrt(_n * 5) - floor(sqrt(_n * 5)) - 0.5)
generate byte y = 1 + (u > -1) + (u > 0.5) + (u > 2)
generate double od = 40 * (y == 4 & mod(_n, 50) == 0)
generate byte c = mod(_n, 9)
program define fit
  args cmd tag procs vce
  quietly set processors `=min(`procs', c(processors_max))'
  capture drop s`tag'*
  quietly `cmd' y x1 x2, score(s`tag'*) `vce' offset(od)
  matrix b`tag' = e(b)
  matrix V`tag' = e(V)
  scalar ll`tag' = e(ll)
  scalar cd`tag' = e(N_cd)
end
set debug on
set vx MIN_ORDPL 1
foreach cmd in _ologit _oprobit {
  fit `cmd' 1 1 cluster(c)
  foreach p in 4 8 {
    fit `cmd' `p' `p' cluster(c)
    local ok_s 1
    forvalues j = 1/4 {
      quietly generate double r = reldif(s1`j', s`p'`j')
      quietly summarize r
      if r(max) >= 1e-12 local ok_s 0
      drop r
    }
    display "`cmd' `p' " (mreldif(b1, b`p') < 1e-12) (mreldif(V1, V`p') < 1e-10) (reldif(ll1, ll`p') < 1e-12) " N_cd " cd1 " " cd`p' " scores `ok_s'"
  }
  * (The cluster sums of the robust variance may move in the last bit
  * between runs; the model variance does not.)
  fit `cmd' 8 8 robust
  fit `cmd' 9 8 robust
  display "`cmd' again " (mreldif(b8, b9) == 0) (mreldif(V8, V9) == 0) (ll8 == ll9)
}
quietly set processors 1
