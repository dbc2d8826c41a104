// correlate [varlist] [if] [in] [weight] [, covariance means noformat wrap
//     _coef]
//
// The correlation (or covariance) matrix of the numeric variables of the
// varlist over the observations the if, in and weights select, printed in
// column blocks that fit the line and left in r(C) with r(N) and the
// figures of the first pair (r(rho), or r(cov_12), r(Var_1), r(Var_2)).
// Under version control before release 11, _coef shows the correlation
// matrix of the current estimation's coefficients instead.
#pragma once

int cmd_correlate(int arg);
