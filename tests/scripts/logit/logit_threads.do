* _logit and _probit on several threads: the same estimates, variance and
* scores as on one, up to the order of the sums; with too few observations
* for the partitioner the fit stays serial and is identical to the bit.
set obs 400
generate double x1 = sin(_n * 1.3) * 2 + mod(_n, 7) / 3
generate double x2 = cos(_n * 0.7)
generate byte y = (x1 - x2 + 3 * (sqrt(_n * 5) - floor(sqrt(_n * 5)) - 0.5) > 1)
generate byte c = mod(_n, 9)
program define fit
  args cmd tag procs range
  quietly set processors `=min(`procs', c(processors_max))'
  capture drop s`tag'
  quietly `cmd' y x1 x2 `range', score(s`tag') cluster(c)
  matrix b`tag' = e(b)
  matrix V`tag' = e(V)
  scalar ll`tag' = e(ll)
  matrix T`tag' = (e(N_cdf), e(N_cds))
end
set debug on
set vx MIN_PROBIT 1
foreach cmd in _logit _probit {
  fit `cmd' 1 1
  fit `cmd' 3 3
  display "`cmd' " (mreldif(b1, b3) < 1e-12) (mreldif(V1, V3) < 1e-10) (reldif(ll1, ll3) < 1e-13)
  quietly generate double r = reldif(s1, s3)
  quietly summarize r
  display "`cmd' scores " (r(max) < 1e-12)
  drop r
}
* The classification table of a parallel fit.
quietly set processors `=min(3, c(processors_max))'
_logit y x1 x2, nocoef tabulate nolog
quietly set processors 1
_logit y x1 x2, nocoef tabulate nolog
* At the default minimum 150 observations on 3 processors stay serial: the
* same estimates to the bit (the cluster sums of the robust variance have
* their own plan).
set vx MIN_PROBIT 100
foreach cmd in _logit _probit {
  fit `cmd' 1 1 "in 1/150"
  fit `cmd' 3 3 "in 1/150"
  display "`cmd' serial " (mreldif(b1, b3) == 0) (mreldif(V1, V3) < 1e-12) (ll1 == ll3)
}
