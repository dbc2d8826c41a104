// What _rmcoll's ologit and oprobit options add after its collinearity
// work: the distinct values of the outcome over the marked sample, the cut
// points of the ordered model without regressors (its estimates, for use
// as starting values) and that model's log likelihood.
#pragma once

// Over the global syntax context (outcome first; the sample that _rmcoll
// marked). probit: 1 for ordered probit, 0 for ordered logit. Posts
// r(k_cat), r(ll_0), r(cat) and r(b0); 0, 148 (fewer than two values), 2001
// (fewer than two observations), 908 or 950. Nothing is posted on failure.
int rmcoll_ologit_cuts(int probit);
