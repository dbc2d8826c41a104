// The robust engine's driver, its sample marking, the posting and the
// entry of the kernel estimators; see rvce.h.
#include "kernel/estimation/vce/rvce.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/vce/svy_design.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Builds the robust variance V*M*V from observation-level scores. rvce_driver makes or adapts a
// sample index, sorts it by strata and PSU when the design has them, and hands over to the kernel
// that fits the design; rvce_post turns a summed meat M into the sandwich and stores it according
// to the class of V. Settings, counts and weight sums travel in the rvce_design. The matrix
// products read their operands by name, so M is stored as rbstv before its buffer is reused, and
// lookups go by the shared matst.matrix_class. Values from MISS upwards count as missing, so x <
// MISS tests for presence.
constexpr double MISS = 0x1p1023;

inline double cell(int v, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}

void no_observations()
{
    // A note, not an error: the driver returns 0 after it, and the caller sees n_obs at 0.
    interp.output_level = 1;
    disp_set_style();
    disp_text("no observations\n");
}

// A store that fails: 950, or 1 when Break is pending.
int store_failed() { return interp.break_flag ? 1 : 950; }

// The temporaries of the engine's class.
void drop_temporaries()
{
    for (const char *name : {"rbstvin", "rbstvsrs", "rbstv"}) {
        void *p = nobj_find_payload(name, MAT_CLASS_TEMP);
        if (p) nobj_free(p);
    }
}

// A new double variable for the engine (an index or the weights).
int temp_double(int *out)
{
    // A failure comes back as a negative code, whose sign is turned here; out is then left unset.
    const int v = varname_error_pending(ST_DOUBLE, true);
    if (v < 0) return -v;
    *out = v;
    return 0;
}

// Posts e(vcetype) and the cluster results of the design.
int post_vcetype(const rvce_design *d)
{
    if (int rc = eret_set_vcetype("Robust")) return rc;
    // Cluster results of an earlier estimation are removed first, so that a design without PSUs
    // does not keep them.
    mac_store("S_E_cvn", "");
    mac_store("S_E_cn", "");
    eret_drop("clustvar");
    eret_drop("N_clust");
    if (d->psu_var) {
        const char *name = dsa_sys.mirror.nam + static_cast<size_t>(d->psu_var - 1) * DSA_NAME_SLOT;
        if (int rc = eret_set_clustvar(name)) return rc;
        if (int rc = eret_set_nclust(static_cast<int>(d->n_clust))) return rc;
    }
    return 0;
}

}  // namespace

int rvce_too_few(int minus)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "number of obs must be greater than %d for robust variance computation\n", minus);
    err_print(buf);
    return 461;
}

void mat_named_product(double *buf, const char *a, int a_class, const char *b, int b_class)
{
    const int64_t ms = ksettings.matsize;
    matrix_handle A, B;
    matst.matrix_class = a_class;
    mat_lookup(a, &A);
    // The operands can be of different classes, so the shared class is set for each lookup. It is
    // left at b_class on return.
    matst.matrix_class = b_class;
    mat_lookup(b, &B);
    const int n = A.rows;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = mat_el(&A, i, 0) * mat_el(&B, 0, j);
            for (int k = 1; k < n; ++k) sum += mat_el(&A, i, k) * mat_el(&B, k, j);
            buf[i * ms + j] = sum;
        }
}

int rvce_mark_sample(rvce_design *d, rvce_visit visit, void *data)
{
    syntax_ctx *ctx = d->ctx;
    dsa_store *ds = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_nobs(ds));
    const int64_t first = std::max<int64_t>(ctx->first, 1), last = std::min<int64_t>(ctx->last, N);
    const bool weighted = d->wkind != 0;
    const bool design = d->strata_var || d->psu_var || d->fpc_var || d->subpop_var;
    int64_t n = 0;
    d->sum_w = d->sum_wsub = 0;
    d->n_sub = 0;
    rvce_plain_cells plain;
    rvce_plain_open(d, &plain);
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        // 1. The if condition.
        if (ctx->has_if && expr_eval_obs(ctx, ctx->if_expr, i) == 0.0) continue;
        // 2, 3. Covariates, scores and design variables present.
        bool in = true;
        const char *rec = dsa_record(ds, static_cast<uint64_t>(i));
        auto at = [&](int v) { return rvce_cell(ds, rec, v); };
        if (d->use_fv) {
            for (int j = 0; j < d->fv->n_ivars && in; ++j) in = fvlist_column_value(d->fv, j, i) < MISS;
        } else if (plain.on) {
            for (uint32_t j = 0; j < d->n_xvars && in; ++j) {
                const int64_t off = plain.xoff[j];
                if (off >= 0) in = rvce_plain_at(rec, off) < MISS;
            }
        } else {
            for (uint32_t j = 0; j < d->n_xvars && in; ++j) {
                const int v = d->xvars[j];
                if (v == 0) continue;
                // An operator such as a lag reads other observations, so it gets the observation
                // number rather than the record.
                const double x = d->xops && d->xops[j] ? ts_op_value_mt(d->xops[j], v, i) : at(v);
                in = x < MISS;
            }
        }
        for (int e = 0; e < d->n_eq && in; ++e)
            in = (plain.on ? rvce_plain_at(rec, plain.soff[static_cast<size_t>(e)]) : at(d->score_vars[e])) < MISS;
        if (in && design)
            in = svy_value_present(static_cast<int>(d->strata_var), i, true) &&
                 svy_value_present(d->psu_var, i, true) &&
                 svy_value_present(static_cast<int>(d->fpc_var), i, false) &&
                 svy_value_present(d->subpop_var, i, false);
        // 4. The weight, for every observation the if condition kept.
        double w = 1.0;
        if (weighted) {
            // The weight is judged before the in flag, so a probability weight of -1 ends the
            // command with 402 even where a covariate is missing. A missing weight only skips the
            // observation.
            w = expr_eval_obs(ctx, ctx->exp_expr, i);
            if (!(w < MISS)) continue;
            // zeroweight keeps observations of weight 0 in the sample, but not with frequency
            // weights, where they stand for no observation.
            if (w == 0.0 && (!d->zeroweight || d->wkind == WEIGHT_FW)) continue;
            if (w < 0 && d->wkind != WEIGHT_IW) return err_report(402);
            if (d->wkind == WEIGHT_FW && w != std::floor(w)) return err_report(401);
            if (!in) continue;
            d->sum_w += w;
            // The weight goes to the observation's own row, while the index is packed: if
            // observations 4 and 7 enter, index rows 1 and 2 hold 4 and 7, and the weights are in
            // rows 4 and 7.
            if (!visit) dsa_put_double(ds, d->weight_var, static_cast<uint64_t>(i), w);
        } else if (!in) {
            continue;
        }
        // 5. Into the index.
        ++n;
        if (visit) {
            if (int rc = visit(d, i, w, data)) return rc;
        } else {
            dsa_put_int_as_double(ds, static_cast<int>(d->sample_var), static_cast<uint64_t>(n), i);
        }
        // Observations outside the subpopulation stay in the sample and its counts; only n_sub and
        // sum_wsub leave them out.
        if (d->subpop_var && cell(d->subpop_var, i) != 0.0) {
            ++d->n_sub;
            d->sum_wsub += w;
        }
    }
    // 6. The counts.
    d->n_obs = n;
    d->index_sorted = 1;
    d->m = static_cast<double>(n);
    if (!weighted) {
        d->sum_w = static_cast<double>(n);
        d->sum_wsub = static_cast<double>(d->n_sub);
    }
    if (d->wkind == WEIGHT_FW) {
        // The sums are brought to whole numbers, and m then counts the observations the weights
        // stand for: weights 2 and 3 give m = 5 while n_obs stays 2.
        d->sum_w = std::floor(d->sum_w + 0.5);
        d->sum_wsub = std::floor(d->sum_wsub + 0.5);
        d->m = d->sum_w;
    }
    return 0;
}

int rvce_driver(rvce_design *d, double *M, double *s, double *st, double *srs, double *s2)
{
    const int64_t ms = ksettings.matsize;
    const int k = d->k;
    // 1. Zero meat (all of it) and SRS diagonal.
    for (int i = 0; i < k; ++i) std::fill(M + i * ms, M + i * ms + k, 0.0);
    if (d->vsrs) std::fill(srs, srs + k, 0.0);
    // 2. An estimator's marker.
    if (d->sample_var && d->n_obs == 0) {
        // Without strata or PSUs no order is needed, so the marker is read directly and no index
        // is built.
        if (!d->strata_var && !d->psu_var) return rvce_marker_kernel(d, M, s, srs);
        // The index is written over the marker (a double variable), or
        // into a double variable of its own when the marker could not hold
        // observation numbers.
        const int marker = static_cast<int>(d->sample_var);
        int index = marker;
        if (dsa_sys.cur->typ[marker - 1] != ST_DOUBLE)
            if (int rc = temp_double(&index)) return rc;
        syntax_ctx *ctx = d->ctx;
        const int64_t N = static_cast<int64_t>(dsa_nobs(dsa_sys.cur));
        // An estimator may come without a command context; the whole dataset is then scanned.
        const int64_t first = ctx ? std::max<int64_t>(ctx->first, 1) : 1;
        const int64_t last = ctx ? std::min<int64_t>(ctx->last, N) : N;
        // The weights are summed on the way, as the marker kernel sums
        // them: the analytic-weight scaling of the posting needs their
        // total, and the frequency weights give the count.
        int64_t c = 0;
        double sum_w = 0;
        for (int64_t i = first; i <= last; ++i) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            if (cell(marker, i) == 0.0) continue;
            if (d->weight_var) sum_w += cell(d->weight_var, i);
            // Writing over the marker works because c never passes i: a marker of 0 1 1 becomes 2
            // 3 1, with row 1 overwritten at i = 2, after it was read. Rows past n_obs hold
            // leftovers and are not part of the index.
            dsa_put_int_as_double(dsa_sys.cur, index, static_cast<uint64_t>(++c), i);
        }
        d->sample_var = static_cast<uint32_t>(index);
        d->n_obs = c;
        if (d->weight_var) d->sum_w = sum_w;
        d->m = d->wkind == WEIGHT_FW && d->weight_var ? d->sum_w : static_cast<double>(c);
    }
    // 3. The engine marks the sample itself; without a design and an fpc
    // the index kernel runs as the sample is marked.
    if (d->sample_var == 0 && !d->strata_var && !d->psu_var && !d->fpc_var) return rvce_marked_kernel(d, M, srs);
    if (d->sample_var == 0) {
        int index = 0;
        if (int rc = temp_double(&index)) return rc;
        d->sample_var = static_cast<uint32_t>(index);
        if (d->wkind) {
            int w = 0;
            if (int rc = temp_double(&w)) return rc;
            d->weight_var = w;
        }
        if (int rc = rvce_mark_sample(d)) return rc;
    }
    // 4. An empty sample leaves V as it was.
    if (d->n_obs == 0) {
        no_observations();
        return 0;
    }
    // 5. No design.
    if (!d->strata_var && !d->psu_var) return rvce_index_kernel(d, M, s, srs);
    // 6. Strata, then PSUs.
    int32_t keys[3] = {0, 0, 0};
    int nk = 0;
    if (d->strata_var) keys[nk++] = static_cast<int32_t>(d->strata_var);
    if (d->psu_var) keys[nk++] = d->psu_var;
    if (int rc = sort_index_by_vars(keys, static_cast<int>(d->sample_var), d->n_obs, d->index_sorted)) return rc;
    // 7. The kernel of the design.
    if (d->strata_var && d->psu_var) return svy_strata_psu_kernel(d, M, s, st, srs, s2);
    if (d->psu_var) return svy_psu_kernel(d, M, s, st, srs, s2);
    return svy_strata_obs_kernel(d, M, s, st, srs, s2);
}

int rvce_run(rvce_design *d, double *result)
{
    // The work vectors have matsize entries, not k, so callers must have checked k against matsize
    // beforehand.
    const size_t k = static_cast<size_t>(ksettings.matsize > 0 ? ksettings.matsize : 1);
    std::vector<double> s, st, srs, s2;
    try {
        s.assign(k, 0.0);
        st.assign(k, 0.0);
        srs.assign(k, 0.0);
        s2.assign(k, 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    return rvce_driver(d, result, s.data(), st.data(), srs.data(), s2.data());
}

// Expects the meat in the lower triangle of M and, with vsrs, the off-diagonal sums for simple
// random sampling in the upper triangle, with their diagonal in srs_diag. On success M holds the
// sandwich.
int rvce_post(rvce_design *d, double *M, double *srs_diag)
{
    const int64_t ms = ksettings.matsize;
    const int k = d->k;
    const bool weighted = d->wkind != 0;
    // 1. Analytic weights are scaled to sum to the observations.
    if (d->wkind == WEIGHT_AW) {
        if (d->sum_w == 0) return err_report(463);
        // The meat is quadratic in the weights, so r enters squared: 10 observations with weights
        // summing to 50 give r = 0.2 and a factor of 0.04. The upper triangle is not scaled here;
        // u carries the same factor for it below.
        const double r = d->m / d->sum_w;
        symlower_scale(k, M, r * r);
    }
    // 2. The meat.
    matst.matrix_class = MAT_CLASS_TEMP;
    // Saved now because the step for simple random sampling uses M as its work buffer.
    if (!mat_store("rbstv", MAT_SYMMETRIC, M, ms, 0, k - 1, 0, k - 1)) return store_failed();
    // 3. The variance under simple random sampling.
    if (d->vsrs) {
        const double h = d->minus != 0 ? 1.0 : 0.0;
        double o, t;
        if (d->subpop_var && d->srssubpop) {
            o = d->wkind == WEIGHT_FW ? d->sum_wsub : static_cast<double>(d->n_sub);
            t = weighted ? d->sum_wsub : o;
        } else {
            o = d->m;
            t = weighted ? d->sum_w : o;
        }
        // With 10 observations, probability weights summing to 50 and h = 1 this is 50/9, and an
        // fpc multiplies it by 1 - 10/50 = 0.8. A zero weight sum, or no more than h observations,
        // gives 0, which also keeps the fpc line from dividing by a zero t.
        double u = (t == 0 || h >= o) ? 0.0 : t / (o - h);
        if (u != 0 && d->fpc_var) u *= 1.0 - o / t;
        if (d->wkind == WEIGHT_AW) {
            const double r = d->m / d->sum_w;
            u *= r * r;
        }
        for (int i = 0; i < k; ++i) {
            // The diagonal comes from srs_diag because M's own holds the meat. Only the lower
            // triangle is written, so the upper sums are still intact when they are read.
            M[i * ms + i] = u * srs_diag[i];
            for (int j = 0; j < i; ++j) M[i * ms + j] = u * M[j * ms + i];
        }
        matst.matrix_class = MAT_CLASS_TEMP;
        if (!mat_store("rbstvsrs", MAT_SYMMETRIC, M, ms, 0, k - 1, 0, k - 1)) return store_failed();
        mat_named_product(M, d->v_name, static_cast<int>(d->v_class), "rbstvsrs", MAT_CLASS_TEMP);
        matst.matrix_class = MAT_CLASS_TEMP;
        // V times a symmetric matrix is in general not symmetric, so the half product is stored in
        // full.
        if (!mat_store("rbstvsrs", MAT_FULL, M, ms, 0, k - 1, 0, k - 1)) return store_failed();
        mat_named_product(M, "rbstvsrs", MAT_CLASS_TEMP, d->v_name, static_cast<int>(d->v_class));
        if (void *p = nobj_find_payload("rbstvsrs", MAT_CLASS_TEMP)) nobj_free(p);
        mat_drop_global(d->vsrs_name);
        if (!mat_store(d->vsrs_name, MAT_SYMMETRIC, M, ms, 0, k - 1, 0, k - 1)) return store_failed();
        int rc;
        if (d->v_class == MAT_CLASS_EST) {
            rc = ms_copy_named(d->vsrs_name, 10, "colnames", MAT_EST_STRIPE_KIND, 0);
            if (rc == 0) rc = ms_copy_named(d->vsrs_name, 11, "colnames", MAT_EST_STRIPE_KIND, 0);
        } else {
            rc = ms_copy_named(d->vsrs_name, 10, d->v_name, mat_row_stripe_kind(static_cast<int>(d->v_class)), 0);
            if (rc == 0)
                rc = ms_copy_named(d->vsrs_name, 11, d->v_name, mat_col_stripe_kind(static_cast<int>(d->v_class)), 0);
        }
        if (rc) {
            mat_drop_global(d->vsrs_name);
            return rc;
        }
    }
    // 4. The sandwich V*M*V.
    mat_named_product(M, d->v_name, static_cast<int>(d->v_class), "rbstv", MAT_CLASS_TEMP);
    matst.matrix_class = MAT_CLASS_TEMP;
    if (!mat_store("rbstv", MAT_FULL, M, ms, 0, k - 1, 0, k - 1)) return store_failed();
    mat_named_product(M, "rbstv", MAT_CLASS_TEMP, d->v_name, static_cast<int>(d->v_class));
    // 5. Where V came from.
    if (d->v_class == MAT_CLASS_TEMP) return 0;
    if (d->v_class == MAT_CLASS_GLOBAL) {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        if (!mat_store(d->v_name, MAT_SYMMETRIC, M, ms, 0, k - 1, 0, k - 1)) return store_failed();
        return 0;
    }
    matst.matrix_class = MAT_CLASS_EST;
    if (!mat_store("VCE", MAT_SYMMETRIC, M, ms, 0, k - 1, 0, k - 1)) {
        const int rc = store_failed();
        eret_clear(0);
        return rc;
    }
    if (int rc = post_vcetype(d)) return rc == 950 ? store_failed() : rc;
    return 0;
}

int vce_robust_post_ml(rvce_design *d, double *V)
{
    const int64_t ms = ksettings.matsize;
    if (ms < d->k) return err_report(908);
    matst.matrix_class = MAT_CLASS_TEMP;
    // The buffer of V is about to become the meat, so the input is first kept under a name for the
    // products to read.
    if (!mat_store("rbstvin", MAT_SYMMETRIC, V, ms, 0, d->k - 1, 0, d->k - 1)) {
        nobj_free_kind(MAT_CLASS_TEMP);
        return store_failed();
    }
    std::snprintf(d->v_name, sizeof d->v_name, "%s", "rbstvin");
    d->v_class = MAT_CLASS_TEMP;
    // One equation without ranges spans all coefficients: 4 of them give the pair 0, 3. The array
    // is local, so the pointer to it is taken back before returning.
    int32_t one[2] = {0, static_cast<int32_t>(d->n_xvars) - 1};
    if (d->n_eq == 1 && !d->eq_ranges) d->eq_ranges = one;
    int rc = rvce_run(d, V);
    if (rc == 0) rc = post_vcetype(d);
    if (d->eq_ranges == one) d->eq_ranges = nullptr;
    drop_temporaries();
    return rc;
}
