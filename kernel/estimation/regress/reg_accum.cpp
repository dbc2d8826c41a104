// Cross products, centring and the bordered inverse of _regress; see
// reg_accum.h.
#include "kernel/estimation/regress/reg_accum.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/estimation/regress/reg_hascons.h"
#include "kernel/estimation/regress/reg_sweep.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// A failed store: e() goes; Break wins over the memory code.
int store_failed()
{
    eret_clear(0);
    return interp.break_flag ? 1 : 950;
}

bool store_sym(const char *name, const double *A, int lo, int hi)
{
    return mat_store(name, MAT_SYMMETRIC, A, ksettings.matsize, lo, hi, lo, hi) != nullptr;
}

}  // namespace

int reg_depvar_names(const syntax_ctx *ctx, const reg_options *o, reg_results *r)
{
    std::string op, name;
    if (o->depname[0]) {
        if (int rc = ts_split_opname(&op, &name, o->depname)) return rc;
    } else if (ctx->var_count > 0) {
        const int v = ctx->varlist[0];
        const ts_operator *tsop = ctx->var_refs ? ctx->var_refs[0].op : nullptr;
        const int base = tsop && ctx->var_refs[0].var > 0 ? ctx->var_refs[0].var : v;
        if (base > 0 && base <= static_cast<int>(dsa_sys.mirror.K)) name = est_var_name(base);
        if (tsop) op = ts_op_text(tsop, true);
    }
    std::snprintf(r->depvar, sizeof r->depvar, "%s", name.c_str());
    std::snprintf(r->depop, sizeof r->depop, "%s", op.c_str());
    return 0;
}

int reg_record_begin(const syntax_ctx *ctx, const reg_options *o, const double *A, int64_t ms, bool deviation,
                     reg_results *r)
{
    *r = reg_results{};
    r->sum_y = A[1];
    r->yy = A[ms + 1];
    r->N = A[0];
    r->stepwise = -1;
    if (int rc = reg_depvar_names(ctx, o, r)) return rc;
    r->constant = o->constant;
    r->hascons = o->hascons;
    r->nonfw = ctx->has_weight && ctx->weight_kind != WEIGHT_FW;
    r->deviation = deviation;
    return 0;
}

int reg_s2_store(const double *values, int count, bool centred)
{
    const int64_t ms = ksettings.matsize;
    const double n = values[0];
    if (n <= 0) return 2000;
    std::vector<double> v;
    try {
        v.resize(static_cast<size_t>(count > 0 ? count : 1));
    } catch (...) {
        return err_report(909);
    }
    for (int j = 1; j <= count; ++j) {
        const double mu = centred ? 0.0 : values[j] / n;
        double x = values[j * ms + j] / n - mu * mu;
        if (x < 0) x = 0;
        v[static_cast<size_t>(j - 1)] = x;
    }
    if (count > 0 && !mat_store("s2", MAT_FULL, v.data(), count, 0, 0, 0, count - 1)) return 950;
    return interp.break_flag ? 1 : 0;
}

void reg_vce_zero_dropped(const double *A, int start, int end)
{
    matrix_handle h;
    if (!mat_lookup("VCE", &h)) return;
    if (h.storage != MAT_FULL && h.storage != MAT_SYMMETRIC) return;
    const int64_t ms = ksettings.matsize;
    for (int i = start; i <= end; ++i) {
        win_poll(winpoll.pollrate[1]);
        if (A[i * ms + i] != 0.0) continue;
        const int r = i - start;
        if (r >= h.rows) continue;
        for (int c = 0; c <= end - start && c < h.cols; ++c) {
            mat_put_el(&h, r, c, 0.0);
            if (h.storage == MAT_FULL) mat_put_el(&h, c, r, 0.0);
        }
    }
}

int reg_center_xpx(syntax_ctx *ctx, int fv_order, double *A, int first_col, int start, int end, int constant,
                   int last_pivot, int bordered)
{
    const int64_t ms = ksettings.matsize;
    if (bordered) {
        std::vector<double> S;
        try {
            S.assign(static_cast<size_t>(ms) * static_cast<size_t>(ms), 0.0);
        } catch (...) {
            return err_report(909);
        }
        const double N = A[0];
        for (int i = start; i <= end; ++i)
            for (int j = start; j <= i; ++j)
                S[i * ms + j] = S[j * ms + i] = A[i * ms + j] + (A[i] / N) * A[j];
        for (int i = start; i <= end; ++i) S[i * ms + end + 1] = S[(end + 1) * ms + i] = A[i];
        S[(end + 1) * ms + end + 1] = N;
        if (int rc = reg_invert_xpx(ctx, fv_order, S.data(), first_col, start, end + 1, 1, last_pivot, 1)) return rc;
    }
    return reg_invert_xpx(ctx, fv_order, A, first_col, start, end, constant, last_pivot, bordered ? 0 : 1);
}

int reg_accum_xtx(syntax_ctx *ctx, reg_options *o, int cluster_var, double *A, double *work)
{
    (void)work;
    const int64_t ms = ksettings.matsize;
    bool deviation = o->constant && !o->hascons;
    o->cons_col = -1;
    o->cons_value = 0.0;
    o->cons_coef.clear();
    std::vector<double> term_centred, means;
    xaccum_opts xo{};
    xo.reuse_marker = 1;
    xo.use_formats = o->format;
    xo.show_means = o->means;
    // With hascons too the products are taken about the means (below).
    xo.deviations = o->constant ? 1 : 0;
    xo.absorb_var = o->absorb_var;
    xo.cluster_var = cluster_var == o->absorb_var ? cluster_var : 0;
    xo.reserve_rows = 1;
    xo.constant = 1;
    xo.quiet_sumw = 1;
    xo.store_weights = 1;
    // 1. The accumulation; an anova fit keeps the base levels' indicators
    // in the cross products (the sweep still drops those columns).
    const uint8_t kept = ctx->keep_omitted;
    if (o->anova_extras) ctx->keep_omitted = 1;
    int rc = xpx_accum(ctx, &xo, A);
    ctx->keep_omitted = kept;
    if (rc != 0 && rc != 2000) return rc;
    o->absorb_groups = o->absorb_var ? xo.k_absorb : 0;
    eret_clear(0);
    if (rc == 2000) return 2000;
    int n = xpx_column_count(ctx);
    const int fv_order = o->optsweep ? 0 : 1;
    matst.matrix_class = MAT_CLASS_EST;
    // hascons: the fit runs as with a constant, on the centred products
    // (columns without spread set to 0, so that the sweep drops them);
    // afterwards the constant goes to the dropped column that, with the
    // kept ones, makes it up (reg_hascons_find, reg_ols).
    std::vector<double> centred;
    if (o->constant && o->hascons) {
        reg_hascons_zero_unspread(A, 2, n);
        deviation = true;
        try {
            centred.assign(A, A + static_cast<size_t>(n + 1) * static_cast<size_t>(ms));
        } catch (...) {
            return err_report(909);
        }
    }
    int user_cons = -1;
    auto dropped = [&](int j) {
        if (user_cons >= 0 && j == user_cons) return false;
        if (user_cons >= 0 && j == n + 1) return true;
        return A[j * ms + j] == 0.0;
    };
    if (deviation) {
        // 2. Deviation form: the constant's row and column come from the
        // bordered inverse.
        A[(n + 1) * ms + n + 1] = 0;
        for (int i = 0; i <= n; ++i) A[(n + 1) * ms + i] = A[i * ms + n + 1] = 0;
        if ((rc = reg_s2_store(A, n + 1, true))) return err_report(rc == 2000 ? 2000 : rc), rc;
        if (!o->bmat)
            if (!store_sym("VCE", A, 2, n + 1)) return store_failed();
        // The centred cross products of the design columns, kept for the
        // basis of the term tests.
        try {
            term_centred.resize(static_cast<size_t>(n - 1) * static_cast<size_t>(n - 1));
            means.resize(static_cast<size_t>(n - 1));
        } catch (...) {
            return err_report(909);
        }
        for (int i = 2; i <= n; ++i) {
            means[static_cast<size_t>(i - 2)] = A[i] / A[0];
            for (int j = 2; j <= n; ++j) term_centred[static_cast<size_t>(i - 2) * (n - 1) + (j - 2)] = A[i * ms + j];
        }
        if ((rc = reg_center_xpx(ctx, fv_order, A, 1, 2, n, 0, -1, 1))) return rc;
        const double N = A[0];
        neumaier_sum corner;
        for (int m = 2; m <= n; ++m) {
            if (interp_poll_break(winpoll.pollrate[1])) return 1;
            neumaier_sum s;
            for (int j = 2; j <= n; ++j)
                if (A[j * ms + j] != 0.0) s.add((A[j] / N) * A[m * ms + j]);
            const double c = -s.value();
            A[(n + 1) * ms + m] = A[m * ms + n + 1] = c;
            corner.add(-((A[m] / N) * c));
        }
        corner.add(1.0 / N);
        A[(n + 1) * ms + n + 1] = corner.value();
        A[1 * ms + n + 1] = 0;
        A[n + 1] = N;
        if (!centred.empty()) {
            if ((rc = reg_hascons_find(A, centred.data(), 2, n, &o->cons_col, &o->cons_value, &o->cons_coef)))
                return err_report(rc);
            user_cons = o->cons_col >= 0 ? o->cons_col + 2 : -1;
        }
    } else {
        // 3. Raw form, the constant (hascons) appended last.
        if (o->constant) {
            for (int j = 0; j <= n; ++j) {
                A[(n + 1) * ms + j] = A[j];
                A[j * ms + n + 1] = A[j * ms];
            }
            A[(n + 1) * ms + n + 1] = A[0];
            n = n + 1;
        }
        if ((rc = reg_s2_store(A, n, false))) return err_report(rc == 2000 ? 2000 : rc), rc;
        if (!o->bmat && n >= 2)
            if (!store_sym("VCE", A, 2, n)) return store_failed();
        if (n >= 2)
            if ((rc = reg_invert_xpx(ctx, fv_order, A, 1, 2, n, o->constant, o->hascons ? n : -1, 1))) return rc;
    }
    const int k = xpx_column_count(ctx) - 1 + (o->constant ? 1 : 0);
    const int ncols = xpx_column_count(ctx);
    // 4. Notes on dropped columns, with base levels read as omitted again.
    if (o->anova_extras && ctx->fvlist) ctx->fvlist->ignore_omitted = 0;
    if (interp.version >= 1100)
        for (int j = 2; j <= k + 1; ++j)
            if (dropped(j) && j - 1 < ncols) syn_note_omitted(ctx, j - 1, true, nullptr);
    // 5.
    if (!o->bmat) reg_vce_zero_dropped(A, 2, k + 1);
    // 6.
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    // 7, 8. Names, the stripe and the record.
    reg_results r{};
    if ((rc = reg_record_begin(ctx, o, A, ms, deviation, &r))) return rc;
    ms_drop("colnames", MAT_EST_STRIPE_KIND, 0);
    ms_stripe *cs = ms_create("colnames", MAT_EST_STRIPE_KIND, k);
    if (!cs) return store_failed();
    if (reg_results_put(&r, k)) return store_failed();
    if ((rc = syn_stripe_names(ctx, cs, nullptr, 1, ncols, 1, o->constant))) return rc;
    if (interp.version >= 1100) {
        for (int j = 2; j <= k + 1; ++j) {
            if (!dropped(j) || j - 2 >= cs->nel) continue;
            ms_element *el = cs->heap[j - 2].h_el;
            if (el && !el->omit) {
                el->omit = 1;
                ++cs->nomit;
            }
        }
        if ((rc = ms_finalize_fv(cs))) return rc;
    }
    cs->fvstate = 2;
    // 9.
    if (!mat_store("mns", MAT_FULL, A, ms, 0, 0, 2, k + 1)) return store_failed();
    if (!mat_store("xTy", MAT_FULL, A, ms, 1, 1, 2, k + 1)) return store_failed();
    std::vector<double> X;
    if (o->bmat) {
        // 10.
        if (!store_sym("VCE", A, 2, k + 1)) return store_failed();
        if ((rc = deviation ? anova_lh_centered(k, term_centred.data(), means.data()) : anova_lh_product(k, A))) return rc;
        return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
    }
    // 11. "VCE" takes the inverse, A the uninverted products from index 0.
    if (eret_V_copy(A, k + 1, nullptr)) return 9613;
    try {
        X.resize(static_cast<size_t>(k + 1) * static_cast<size_t>(ms));
    } catch (...) {
        return err_report(909);
    }
    std::memcpy(X.data(), A, X.size() * sizeof(double));
    if ((rc = deviation ? anova_lh_centered(k, term_centred.data(), means.data()) : anova_lh_product(k, A))) return rc;
    std::memcpy(A, X.data(), X.size() * sizeof(double));
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}
