// The hand-off targets of the adaptive evaluators: a panel without
// adaptive parameters (scale 1, mode 0) goes to its family's non-adaptive
// evaluator unchanged.
#include "kernel/estimation/xtre/xtre_eval.h"
#include "kernel/estimation/xtre/xtre_plain.h"

int xtre_eval_probit_noadapt(int64_t f, int64_t l, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return xtre_plain_probit(f, l, b, todo, lnf, g, negH);
}
int xtre_eval_logit_noadapt(int64_t f, int64_t l, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return xtre_plain_logit(f, l, b, todo, lnf, g, negH);
}
int xtre_eval_cloglog_noadapt(int64_t f, int64_t l, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return xtre_plain_cloglog(f, l, b, todo, lnf, g, negH);
}
int xtre_eval_poisson_noadapt(int64_t f, int64_t l, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return xtre_plain_poisson(f, l, b, todo, lnf, g, negH);
}
