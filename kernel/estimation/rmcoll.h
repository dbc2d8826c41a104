// _rmcoll: the internal command that estimation programs run on their
// covariate list before fitting. It marks the estimation sample, drops the
// collinear (and with logit or probit the perfectly predicting) terms by
// the shared estimator set-up, and returns the surviving list in
// r(varlist) with the count of omitted terms in r(k_omitted); with logit
// or probit also the constant-only start r(b0) and the outcome counts
// r(n0), r(n1) and r(rules). Before version 11 the older form also leaves
// the list in the global macro S_1.
#pragma once

// _rmcoll [varlist] [if] [in] [weight] [, noconstant collinear nowgtmsg
//     logit probit ologit oprobit mlogit baseoutcome(#) asis forcedrop
//     expand noskipline noautobase offset(varname) touse(varname)]
int cmd_rmcoll(int arg);
