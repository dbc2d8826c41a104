// What _rmcoll needs of the ordered and multinomial estimators, which
// this build lacks: the constant-only cut points of ordered logit and probit
// and the base outcome and per-outcome constants of multinomial logit. The
// estimators that compute them are absent: nothing is posted.
#pragma once

// probit: 1 for ordered probit, 0 for ordered logit. 0.
int rmcoll_ologit_cuts(int probit);
// base: the baseoutcome() value (missing when not given). 0.
int rmcoll_mlogit_base(double base, int constant);
