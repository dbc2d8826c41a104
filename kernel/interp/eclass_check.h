// The estimation-class test of post-estimation code: which class of
// results the current estimation kind belongs to.
#pragma once

// The class code 0 to 11 of the current estimation kind (est.est_state);
// 0 when there are no results or they are of a kind post-estimation code
// does not serve.
int _check_eclass();

// The built-in command _check_eclass: the class code, which the dispatcher
// turns into 0, or into "last estimates not found" and 301 for class 0.
int cmd_check_eclass(int arg);
