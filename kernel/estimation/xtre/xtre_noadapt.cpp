// The hand-off targets of the adaptive evaluators until the likelihood
// engine brings the non-adaptive evaluators: absent routines answer 199.
#include "kernel/estimation/xtre/xtre_eval.h"

xtre_noadapt_fn xtre_noadapt_hook = nullptr;

namespace {

int hand_off(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g, double *negH)
{
    if (xtre_noadapt_hook) return xtre_noadapt_hook(first_obs, last_obs, b, todo, lnf, g, negH);
    return 199;
}

}  // namespace

int xtre_eval_probit_noadapt(int64_t f, int64_t l, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return hand_off(f, l, b, todo, lnf, g, negH);
}
int xtre_eval_logit_noadapt(int64_t f, int64_t l, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return hand_off(f, l, b, todo, lnf, g, negH);
}
int xtre_eval_cloglog_noadapt(int64_t f, int64_t l, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return hand_off(f, l, b, todo, lnf, g, negH);
}
int xtre_eval_poisson_noadapt(int64_t f, int64_t l, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return hand_off(f, l, b, todo, lnf, g, negH);
}
