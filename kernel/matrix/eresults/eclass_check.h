// The estimation-class test of post-estimation code (which class of
// results the current estimation kind belongs to) and the posting of a
// kernel estimator's command name and dependent variable.
#pragma once

// The class code 0 to 11 of the current estimation kind (est.est_state);
// 0 when there are no results or they are of a kind post-estimation code
// does not serve.
int _check_eclass();

// Stores the global macros S_E_cmd and S_E_depv and the e() macros cmd and
// depvar, in this order; an empty text stores nothing for its item. The
// code of the last store: 0, or 950 when e(depvar) could not be stored.
int est_post_cmd(const char *cmd, const char *depvar);
