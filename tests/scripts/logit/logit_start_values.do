* A fit evaluated at its start values only (iterate(0)) has the constant-only
* model's likelihood: its LR chi2 and pseudo R2 are zero up to rounding and
* the header shows them as 0, not as -0.00 and -0.0000; the stored results
* keep the computed values.
clear
set obs 200
set seed 154
generate x = rnormal()
generate y = x + rnormal() > 0
generate v = 1 + (x + rnormal() > 0) + (x + rnormal() > .5)
_logit y x, iterate(0)
display abs(e(chi2)) < 1e-8 " " abs(e(r2_p)) < 1e-8
_ologit v x, iterate(0)
_mlogit v x, iterate(0)
* a fit that moved shows its statistics as before
_logit y x
