// The observation loops of the robust engine without a design: over the
// estimator's sample marker and over the index of _ROBUST; see rvce.h.
#include <algorithm>
#include <cmath>

#include "kernel/data/dsa_cell.h"
#include "kernel/data/dsa_number.h"
#include "kernel/data/dsa_store.h"
#include "kernel/estimation/vce/rvce.h"
#include "kernel/estimation/vce/svy_design.h"
#include "kernel/expr/expr_vm.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/kernel_startup.h"
#include "kernel/matrix/fv/fv_design.h"
#include "kernel/matrix/syntax_ctx.h"
#include "kernel/matrix/tsop.h"
#include "kernel/output/disp.h"
#include "kernel/winhost/win_poll.h"

namespace {

inline double cell(const dsa_store *s, int v, int64_t obs)
{
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}

void no_observations()
{
    interp.output_level = 1;
    disp_set_style();
    disp_text("no observations\n");
}

// The multiplier of an observation's outer product: the frequency under
// frequency weights, else the weight squared.
inline double obs_factor(const rvce_design *d, double w) { return d->wkind == WEIGHT_FW ? w : w * w; }

// The factor t of the kernels without a design, times the fpc factor.
int no_design_factor(rvce_design *d, double m, double F, double *t)
{
    if (m <= d->minus) {
        if (d->fatal) return rvce_too_few(d->minus);
        *t = 0.0;
    } else {
        *t = m / (m - d->minus);
    }
    if (d->fpc_var) {
        if (F > 1 && F < m) return svy_fpc_total_small();
        *t *= F <= 1 ? 1.0 - F : 1.0 - m / F;
    }
    return 0;
}

}  // namespace

int64_t rvce_index_obs(const rvce_design *d, int64_t r) { return dsa_get_double_as_int(dsa_sys.cur, d->sample_var, static_cast<uint64_t>(r)); }

void rvce_score_vector(const rvce_design *d, int64_t obs, double *s)
{
    const dsa_store *ds = dsa_sys.cur;
    for (int e = 0; e < d->n_eq; ++e) {
        const double se = cell(ds, d->score_vars[e], obs);
        const int j0 = d->eq_ranges[2 * e], j1 = d->eq_ranges[2 * e + 1];
        for (int j = j0; j <= j1; ++j) {
            double x;
            if (d->use_fv) x = fvlist_column_value(d->fv, j, obs);
            else if (d->xvars[j] == 0) x = 1.0;
            else if (d->xops && d->xops[j]) x = ts_op_value_mt(d->xops[j], d->xvars[j], obs);
            else x = cell(ds, d->xvars[j], obs);
            s[j] = se * x;
        }
    }
}

int rvce_marker_kernel(rvce_design *d, double *M, double *s, double *srs)
{
    const int k = d->k;
    const dsa_store *ds = dsa_sys.cur;
    syntax_ctx *ctx = d->ctx;
    const int64_t first = ctx ? std::max<int64_t>(ctx->first, 1) : 1;
    const int64_t last = ctx ? std::min<int64_t>(ctx->last, static_cast<int64_t>(dsa_nobs(ds)))
                             : static_cast<int64_t>(dsa_nobs(ds));
    double F = -1.0;
    int64_t n = 0, n_sub = 0;
    double sum_w = 0, sum_wsub = 0;
    for (int64_t i = first; i <= last; ++i) {
        win_poll(winpoll.pollrate[0]);
        if (interp.break_flag) return 1;
        if (cell(ds, static_cast<int>(d->sample_var), i) == 0.0) continue;
        const double w = d->weight_var ? cell(ds, d->weight_var, i) : 1.0;
        ++n;
        sum_w += w;
        if (d->fpc_var)
            if (int rc = svy_fpc_get(&F, static_cast<int>(d->fpc_var), i)) return rc;
        if (d->subpop_var) {
            if (cell(ds, d->subpop_var, i) == 0.0) continue;
            ++n_sub;
            sum_wsub += w;
        }
        rvce_score_vector(d, i, s);
        if (d->vsrs) vce_outer_accum(k, s, srs, M, w);
        svy_outer_accum(k, s, M, obs_factor(d, w));
    }
    d->n_obs = n;
    if (d->weight_var) {
        d->sum_w = sum_w;
        d->sum_wsub = sum_wsub;
    }
    d->n_sub = n_sub;
    const double m = d->wkind == WEIGHT_FW ? d->sum_w : static_cast<double>(n);
    if (m == 0) {
        no_observations();
        return 0;
    }
    d->m = m;
    double t = 1.0;
    if (int rc = no_design_factor(d, m, F, &t)) return rc;
    symlower_scale(k, M, t);
    d->n_clust = m;
    d->n_strata = 1;
    return rvce_post(d, M, srs);
}

int rvce_index_kernel(rvce_design *d, double *M, double *s, double *srs)
{
    const int k = d->k;
    const dsa_store *ds = dsa_sys.cur;
    double F = -1.0;
    for (int64_t r = 1; r <= d->n_obs; ++r) {
        win_poll(winpoll.pollrate[0]);
        if (interp.break_flag) return 1;
        const int64_t i = rvce_index_obs(d, r);
        if (d->fpc_var)
            if (int rc = svy_fpc_get(&F, static_cast<int>(d->fpc_var), i)) return rc;
        if (d->subpop_var && cell(ds, d->subpop_var, i) == 0.0) continue;
        const double w = d->weight_var ? cell(ds, d->weight_var, i) : 1.0;
        rvce_score_vector(d, i, s);
        if (d->vsrs) vce_outer_accum(k, s, srs, M, w);
        svy_outer_accum(k, s, M, obs_factor(d, w));
    }
    const double m = d->wkind == WEIGHT_FW ? d->sum_w : static_cast<double>(d->n_obs);
    double t = 1.0;
    if (int rc = no_design_factor(d, m, F, &t)) return rc;
    symlower_scale(k, M, t);
    d->n_clust = m;
    d->n_strata = 1;
    return rvce_post(d, M, srs);
}
