// What _rmcoll needs of the multinomial estimator, which this build lacks:
// the base outcome and per-outcome constants of multinomial logit. The
// estimator that computes them is absent: nothing is posted.
#pragma once

// base: the baseoutcome() value (missing when not given). 0.
int rmcoll_mlogit_base(double base, int constant);
