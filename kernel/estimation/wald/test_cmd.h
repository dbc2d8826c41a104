// The Wald test commands _test and _anovatest behind the test of linear
// hypotheses after an estimation: the hypothesis on the command line
// becomes rows of the matrix "Rr" (appended to earlier rows with
// accumulate), the rows are shown as numbered equations, and the Wald
// test reports the statistic in r(). After analysis-of-variance results
// _anovatest tests model terms through the model instead.
#pragma once

// The published name table around test_run.
int test_with_names(int hyp_kind, int eclass, int mode);
// Options, request, rows and statistic.
int test_run(int hyp_kind, int eclass, int mode);
