// The observation loops of the robust engine without a design: over the
// estimator's sample marker and over the index of _ROBUST; see rvce.h.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/vce/rvce.h"
#include "kernel/estimation/vce/svy_design.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Variable numbers count from 1 and the typ array from 0, hence v - 1. A number of 0 means no
// variable, so callers test an optional variable before they read it.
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
    // The factor is m / (m - minus), so an m of 50 with a minus of 1 gives 50/49. With m no larger
    // than minus the divisor would be zero or negative: that is an error under fatal, and
    // otherwise t becomes 0 and M is scaled to zeros.
    if (m <= d->minus) {
        if (d->fatal) return rvce_too_few(d->minus);
        *t = 0.0;
    } else {
        *t = m / (m - d->minus);
    }
    // An fpc up to 1 is a sampling rate, a larger one a population total. With an m of 50, a rate
    // of 0.25 and a total of 200 both give 0.75. A total below m is refused, as 1 - m / F would
    // turn negative.
    if (d->fpc_var) {
        if (F > 1 && F < m) return svy_fpc_total_small();
        *t *= F <= 1 ? 1.0 - F : 1.0 - m / F;
    }
    return 0;
}

// Score vectors gathered for their outer products, which are added a
// batch at a time in observation order (svy_outer_accum_rows).
struct score_batch {
    static constexpr int ROWS = 256;
    std::vector<double> rows, factor;
    int n = 0;
    int open(int k)
    {
        try {
            rows.assign(static_cast<size_t>(ROWS) * static_cast<size_t>(k > 0 ? k : 1), 0.0);
            factor.assign(ROWS, 0.0);
        } catch (const std::bad_alloc &) {
            return 909;
        }
        return 0;
    }
    // Points at the first free slot without claiming it: the row counts only once add() follows,
    // and a second call before that gives the same slot. add() flushes as soon as the batch is
    // full, so a slot is free here.
    double *row(int k) { return rows.data() + static_cast<int64_t>(n) * k; }
    void add(double c, int k, double *M)
    {
        factor[n++] = c;
        if (n == ROWS) flush(k, M);
    }
    // Must also run once after the last observation, or up to 255 gathered rows would be missing
    // from M.
    void flush(int k, double *M)
    {
        if (n) svy_outer_accum_rows(k, rows.data(), factor.data(), n, M);
        n = 0;
    }
};

// The end of both kernels: M times the factor, the counts, the posting.
int finish_no_design(rvce_design *d, double *M, double *srs, double m, double F)
{
    double t = 1.0;
    if (int rc = no_design_factor(d, m, F, &t)) return rc;
    // Only the lower triangle is scaled. Under vsrs the strict upper triangle of the same M holds
    // the sums of vce_outer_accum, and these stay without the factor.
    symlower_scale(d->k, M, t);
    d->n_clust = m;
    d->n_strata = 1;
    return rvce_post(d, M, srs);
}

}  // namespace

// The sample variable holds observation numbers here, one per row from row 1, and not a marker.
int64_t rvce_index_obs(const rvce_design *d, int64_t r) { return dsa_get_double_as_int(dsa_sys.cur, d->sample_var, static_cast<uint64_t>(r)); }

void rvce_plain_open(const rvce_design *d, rvce_plain_cells *p)
{
    // Each early return leaves the flag off and the caller then uses rvce_score_vector, so even a
    // failed allocation here is no error.
    p->on = false;
    if (d->use_fv || d->n_eq <= 0) return;
    const dsa_store *ds = dsa_sys.cur;
    // Every coefficient an equation's range names must have its entry.
    size_t nx = d->n_xvars;
    for (int e = 0; e < d->n_eq; ++e)
        if (d->eq_ranges[2 * e + 1] >= 0) nx = std::max(nx, static_cast<size_t>(d->eq_ranges[2 * e + 1]) + 1);
    try {
        // The offset stays -1 for the constant (variable number 0), which has no cell in the
        // store.
        p->xoff.assign(nx, -1);
        p->soff.assign(static_cast<size_t>(d->n_eq), 0);
    } catch (const std::bad_alloc &) {
        return;
    }
    for (size_t j = 0; j < nx; ++j) {
        if (d->xops && d->xops[j]) return;
        const int v = d->xvars[j];
        if (v == 0) continue;
        // Only offsets are kept, no storage types, so a single variable that is not a double turns
        // the whole shortcut off.
        if (ds->typ[v - 1] != ST_DOUBLE) return;
        p->xoff[j] = ds->off[v - 1];
    }
    for (int e = 0; e < d->n_eq; ++e) {
        const int v = d->score_vars[e];
        if (ds->typ[v - 1] != ST_DOUBLE) return;
        p->soff[static_cast<size_t>(e)] = ds->off[v - 1];
    }
    p->on = true;
}

void rvce_score_vector(const rvce_design *d, int64_t obs, double *s)
{
    const dsa_store *ds = dsa_sys.cur;
    const char *rec = dsa_record(ds, static_cast<uint64_t>(obs));
    auto at = [&](int v) { return rvce_cell(ds, rec, v); };
    // Columns j0 to j1, both included, get the score of equation e times the column's value. A
    // column outside the ranges keeps what the buffer held, and batch rows are reused without
    // clearing, so the ranges must cover all k columns.
    for (int e = 0; e < d->n_eq; ++e) {
        const double se = at(d->score_vars[e]);
        const int j0 = d->eq_ranges[2 * e], j1 = d->eq_ranges[2 * e + 1];
        for (int j = j0; j <= j1; ++j) {
            double x;
            if (d->use_fv) x = fvlist_column_value(d->fv, j, obs);
            else if (d->xvars[j] == 0) x = 1.0;
            else if (d->xops && d->xops[j]) x = ts_op_value_mt(d->xops[j], d->xvars[j], obs);
            else x = at(d->xvars[j]);
            if (d->centre && !d->use_fv && d->xvars[j] != 0) x -= d->centre[j];
            s[j] = se * x;
        }
    }
}

int rvce_marker_kernel(rvce_design *d, double *M, double *s, double *srs)
{
    (void)s;
    const int k = d->k;
    score_batch batch;
    if (batch.open(k)) return err_report(909);
    const dsa_store *ds = dsa_sys.cur;
    syntax_ctx *ctx = d->ctx;
    const int64_t first = ctx ? std::max<int64_t>(ctx->first, 1) : 1;
    const int64_t last = ctx ? std::min<int64_t>(ctx->last, static_cast<int64_t>(dsa_nobs(ds)))
                             : static_cast<int64_t>(dsa_nobs(ds));
    // A negative F tells svy_fpc_get that there is no earlier value to compare with.
    double F = -1.0;
    int64_t n = 0, n_sub = 0;
    double sum_w = 0, sum_wsub = 0;
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        if (cell(ds, static_cast<int>(d->sample_var), i) == 0.0) continue;
        const double w = d->weight_var ? cell(ds, d->weight_var, i) : 1.0;
        // Counted before the subpopulation test: an observation outside the subpopulation adds
        // nothing to M but still belongs to n, to sum_w and to the fpc check.
        ++n;
        sum_w += w;
        if (d->fpc_var)
            if (int rc = svy_fpc_get(&F, static_cast<int>(d->fpc_var), i)) return rc;
        if (d->subpop_var) {
            if (cell(ds, d->subpop_var, i) == 0.0) continue;
            ++n_sub;
            sum_wsub += w;
        }
        double *row = batch.row(k);
        rvce_score_vector(d, i, row);
        if (d->vsrs) vce_outer_accum(k, row, srs, M, w);
        batch.add(obs_factor(d, w), k, M);
    }
    batch.flush(k, M);
    d->n_obs = n;
    if (d->weight_var) {
        d->sum_w = sum_w;
        d->sum_wsub = sum_wsub;
    }
    d->n_sub = n_sub;
    // Under frequency weights the sample size is the sum of the weights: three observations with
    // weights 2, 1 and 4 give an m of 7, not 3.
    const double m = d->wkind == WEIGHT_FW ? d->sum_w : static_cast<double>(n);
    if (m == 0) {
        no_observations();
        return 0;
    }
    d->m = m;
    return finish_no_design(d, M, srs, m, F);
}

namespace {

struct marked_job {
    score_batch batch;
    double *M, *srs;
    rvce_plain_cells plain;
};

int marked_visit(rvce_design *d, int64_t obs, double w, void *data)
{
    marked_job *job = static_cast<marked_job *>(data);
    if (d->subpop_var && cell(dsa_sys.cur, d->subpop_var, obs) == 0.0) return 0;
    double *row = job->batch.row(d->k);
    if (job->plain.on)
        rvce_score_vector_plain(d, job->plain, dsa_record(dsa_sys.cur, static_cast<uint64_t>(obs)), row);
    else
        rvce_score_vector(d, obs, row);
    if (d->vsrs) vce_outer_accum(d->k, row, job->srs, job->M, w);
    job->batch.add(obs_factor(d, w), d->k, job->M);
    return 0;
}

}  // namespace

int rvce_marked_kernel(rvce_design *d, double *M, double *srs)
{
    marked_job job;
    job.M = M;
    job.srs = srs;
    if (job.batch.open(d->k)) return err_report(909);
    rvce_plain_open(d, &job.plain);
    // The scores are gathered by marked_visit during this call, so n_obs and sum_w are read only
    // after it, and the last part batch is flushed first.
    if (int rc = rvce_mark_sample(d, marked_visit, &job)) return rc;
    job.batch.flush(d->k, M);
    if (d->n_obs == 0) {
        no_observations();
        return 0;
    }
    return finish_no_design(d, M, srs, d->wkind == WEIGHT_FW ? d->sum_w : static_cast<double>(d->n_obs), -1.0);
}

int rvce_index_kernel(rvce_design *d, double *M, double *s, double *srs)
{
    (void)s;
    const int k = d->k;
    score_batch batch;
    if (batch.open(k)) return err_report(909);
    const dsa_store *ds = dsa_sys.cur;
    double F = -1.0;
    // Here n_obs is an input, as is sum_w below; rvce_marker_kernel counts both itself.
    for (int64_t r = 1; r <= d->n_obs; ++r) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const int64_t i = rvce_index_obs(d, r);
        if (d->fpc_var)
            if (int rc = svy_fpc_get(&F, static_cast<int>(d->fpc_var), i)) return rc;
        if (d->subpop_var && cell(ds, d->subpop_var, i) == 0.0) continue;
        const double w = d->weight_var ? cell(ds, d->weight_var, i) : 1.0;
        double *row = batch.row(k);
        rvce_score_vector(d, i, row);
        if (d->vsrs) vce_outer_accum(k, row, srs, M, w);
        batch.add(obs_factor(d, w), k, M);
    }
    batch.flush(k, M);
    return finish_no_design(d, M, srs, d->wkind == WEIGHT_FW ? d->sum_w : static_cast<double>(d->n_obs), F);
}
