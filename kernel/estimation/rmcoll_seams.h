// What _rmcoll needs of the ordered estimators, which this build lacks:
// the constant-only cut points of ordered logit and probit. The estimators
// that compute them are absent: nothing is posted.
#pragma once

// probit: 1 for ordered probit, 0 for ordered logit. 0.
int rmcoll_ologit_cuts(int probit);
