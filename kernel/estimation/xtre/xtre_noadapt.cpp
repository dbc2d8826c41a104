// The hand-off targets of the adaptive evaluators: the logit and probit
// panels go to the non-adaptive evaluators; the complementary log-log and
// Poisson ones have none yet and answer 199 as absent routines do.
#include "kernel/estimation/xtre/xtre_eval.h"
#include "kernel/estimation/xtre/xtre_plain.h"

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
    return xtre_plain_probit(f, l, b, todo, lnf, g, negH);
}
int xtre_eval_logit_noadapt(int64_t f, int64_t l, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return xtre_plain_logit(f, l, b, todo, lnf, g, negH);
}
int xtre_eval_cloglog_noadapt(int64_t f, int64_t l, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return hand_off(f, l, b, todo, lnf, g, negH);
}
int xtre_eval_poisson_noadapt(int64_t f, int64_t l, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return hand_off(f, l, b, todo, lnf, g, negH);
}
