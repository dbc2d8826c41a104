// Instrumental-variables cross products and the two-stage least-squares
// fit; see reg_iv.h.
#include "kernel/estimation/regress/reg_iv.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/results/eret_post.h"
#include "kernel/estimation/results/est_centred.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/regress/est_wald.h"
#include "kernel/estimation/regress/reg_accum.h"
#include "kernel/estimation/regress/reg_ols.h"
#include "kernel/estimation/regress/reg_hascons.h"
#include "kernel/estimation/regress/reg_passes.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISSING_VALUE = 0x1p1023;

int failure_exit()
{
    eret_clear(0);
    return interp.break_flag ? 1 : 950;
}

bool same_entry(const syntax_ctx *ctx, int a, int b)
{
    if (ctx->varlist[a] != ctx->varlist[b]) return false;
    const ts_operator *x = ctx->var_refs[a].op, *y = ctx->var_refs[b].op;
    if (!x || !y) return x == y;
    return std::memcmp(x, y, sizeof(ts_operator)) == 0;
}

void swap_entries(syntax_ctx *ctx, int a, int b)
{
    std::swap(ctx->varlist[a], ctx->varlist[b]);
    std::swap(ctx->var_refs[a], ctx->var_refs[b]);
}

void drop_est(const char *name)
{
    if (void *p = nobj_find_payload(name, MAT_CLASS_EST)) nobj_free(p);
}

}  // namespace

int reg_iv_order(syntax_ctx *ctx, int *first_exog, int *m)
{
    const int g0 = ctx->group_start[0];
    const int n = ctx->var_count;
    // The instruments' entries before any exchange.
    std::vector<int32_t> ivars(ctx->varlist + g0, ctx->varlist + n);
    std::vector<syntax_var_ref> irefs(ctx->var_refs + g0, ctx->var_refs + n);
    int slot = 1;
    for (int i = 1; i < g0; ++i) {
        bool exog = false;
        for (int j = g0; j < n && !exog; ++j) exog = same_entry(ctx, i, j);
        if (!exog) swap_entries(ctx, i, slot++);
    }
    int c = g0;
    for (size_t j = 0; j < ivars.size(); ++j) {
        bool among = false;
        for (int i = 1; i < g0 && !among; ++i) {
            const ts_operator *x = ctx->var_refs[i].op, *y = irefs[j].op;
            among = ctx->varlist[i] == ivars[j] &&
                    ((!x && !y) || (x && y && std::memcmp(x, y, sizeof(ts_operator)) == 0));
        }
        if (among) continue;
        ctx->varlist[c] = ivars[j];
        ctx->var_refs[c] = irefs[j];
        ++c;
    }
    ctx->var_count = c;
    *first_exog = slot;
    *m = g0;
    return 0;
}

int reg_accum_iv(syntax_ctx *ctx, reg_options *o, vce_work *w, double *A)
{
    const int64_t ms = ksettings.matsize;
    // 1, 2.
    if (ctx->group_count != 1 || ctx->group_start[0] < 2) return err_report(198);
    const int n_inst = ctx->var_count - ctx->group_start[0];
    if (o->checkorder && n_inst < ctx->group_start[0] - 1) return err_report(481);
    // 3.
    int first_exog = 0, m = 0;
    reg_iv_order(ctx, &first_exog, &m);
    const int e = first_exog - 1;
    const int c = ctx->var_count;
    // 4.
    if (c > ms - 2) return err_report(908);
    const int cons = o->constant ? 1 : 0;
    // With a constant (hascons too) the fit runs on the centred products.
    const bool deviation = o->constant != 0;
    o->cons_col = -1;
    o->cons_value = 0.0;
    o->cons_coef.clear();
    // 5. The groups are spent: the accumulation sees one plain list.
    const int32_t groups = ctx->group_count;
    ctx->group_count = 0;
    xaccum_opts xo{};
    xo.reuse_marker = 1;
    xo.use_formats = o->format;
    xo.show_means = o->means;
    // With hascons too the products are taken about the means (below).
    xo.deviations = o->constant ? 1 : 0;
    xo.cluster_var = 0;
    xo.reserve_rows = 1;
    xo.constant = 1;
    xo.quiet_sumw = 1;
    xo.store_weights = 1;
    int rc = xpx_accum(ctx, &xo, A);
    ctx->group_count = groups;
    if (rc != 0 && rc != 2000) return rc;
    eret_clear(0);
    if (rc == 2000) return 2000;
    matst.matrix_class = MAT_CLASS_EST;
    const int k = m - 1 + cons;
    const int o_idx = 2 + e;
    const int L = c - 1 - e + cons;
    const double N = A[0];
    if (o->constant && o->hascons) {
        // The user's constant, made up by the exogenous regressors (which
        // are instruments too): a column of one value, or one that the
        // others make up but for a constant; else the same among all the
        // regressors, endogenous ones included. That column leaves the
        // centred fit, which runs as with a constant, and takes the constant
        // back afterwards. Without such a column the fit is the one with
        // _cons, on the centred products too: raw ones would lose a
        // covariate's digits to its distance from zero.
        reg_hascons_zero_unspread(A, 2, c);
        auto find_in = [&](int lo, int hi) -> int {
            if (hi < lo || o->cons_col >= 0) return 0;
            std::vector<double> centred, swept;
            try {
                centred.assign(A, A + static_cast<size_t>(c + 1) * static_cast<size_t>(ms));
                swept = centred;
            } catch (...) {
                return err_report(909);
            }
            if (int src = mat_invsym_sweep(swept.data(), lo, hi, nullptr, -1)) return src == 909 ? 950 : failure_exit();
            if (int src = reg_hascons_find(swept.data(), centred.data(), lo, hi, &o->cons_col, &o->cons_value,
                                           &o->cons_coef))
                return err_report(src);
            return 0;
        };
        if ((rc = find_in(o_idx, m))) return rc;
        if (e > 0 && (rc = find_in(2, m))) return rc;
        if (o->cons_col >= 0) {
            const int j = o->cons_col + 2;
            for (int i = 1; i < ms; ++i) A[i * ms + j] = A[j * ms + i] = 0.0;
        }
    }
    // 6, 7. The record and the stripe.
    reg_results r{};
    if ((rc = reg_record_begin(ctx, o, A, ms, deviation, &r))) return rc;
    ms_drop("colnames", MAT_EST_STRIPE_KIND, 0);
    ms_stripe *cs = ms_create("colnames", MAT_EST_STRIPE_KIND, k);
    if (!cs || reg_results_put(&r, k)) return failure_exit();
    // 8. "mns": the sums of the regressors and excluded instruments, then N.
    {
        std::vector<double> mns(static_cast<size_t>(c - 1 + cons));
        for (int j = 2; j <= c; ++j) mns[static_cast<size_t>(j - 2)] = A[j];
        if (cons) mns[static_cast<size_t>(c - 1)] = N;
        if (!mat_store("mns", MAT_FULL, mns.data(), static_cast<int64_t>(mns.size()), 0, 0, 0,
                       static_cast<int32_t>(mns.size()) - 1))
            return failure_exit();
    }
    if (deviation)
        for (int j = 1; j <= c; ++j) A[j] = A[j * ms] = 0;
    // The blocks, bordered for the constant. Index of column l of the
    // instruments: o_idx + l, the constant last.
    auto xcol = [&](int i) { return 2 + i; };           // regressor i < m - 1
    auto zcol = [&](int l) { return o_idx + l; };       // instrument l < L - cons
    const int nr = m - 1, nz = L - cons;
    auto at = [&](int i, int j) { return A[i * ms + j]; };
    std::vector<double> xrx(static_cast<size_t>(k) * k), xry(static_cast<size_t>(k)), xz(static_cast<size_t>(k) * L),
        zy(static_cast<size_t>(L));
    for (int i = 0; i < k; ++i) {
        const int ri = i < nr ? xcol(i) : 0;
        for (int j = 0; j < k; ++j) {
            const int rj = j < nr ? xcol(j) : 0;
            xrx[static_cast<size_t>(i) * k + j] = at(ri, rj);
        }
        xry[static_cast<size_t>(i)] = at(1, ri);
        for (int l = 0; l < L; ++l) {
            const int cl = l < nz ? zcol(l) : 0;
            xz[static_cast<size_t>(i) * L + l] = at(ri, cl);
        }
    }
    for (int l = 0; l < L; ++l) zy[static_cast<size_t>(l)] = at(1, l < nz ? zcol(l) : 0);
    // 9.
    if (!mat_store("xrx", MAT_SYMMETRIC, xrx.data(), k, 0, k - 1, 0, k - 1) ||
        !mat_store("xry", MAT_FULL, xry.data(), k, 0, 0, 0, k - 1) ||
        !mat_store("x'z", MAT_FULL, xz.data(), L, 0, k - 1, 0, L - 1) ||
        !mat_store("z'y", MAT_FULL, zy.data(), L, 0, 0, 0, L - 1))
        return failure_exit();
    // 10.
    if ((rc = reg_s2_store(A, m + 1 <= c ? m + 1 : m, deviation))) {
        eret_clear(0);
        return err_report(rc);
    }
    {
        matrix_handle s2;
        if (mat_lookup("s2", &s2) && s2.cols > m) mat_put_el(&s2, 0, m, 0.0);
        else if (mat_lookup("s2", &s2) && s2.cols == m) {
            std::vector<double> v(static_cast<size_t>(m) + 1, 0.0);
            for (int j = 0; j < m; ++j) v[static_cast<size_t>(j)] = mat_el(&s2, 0, j);
            if (!mat_store("s2", MAT_FULL, v.data(), m + 1, 0, 0, 0, m)) return failure_exit();
        }
    }
    // 11, 12. The instruments' inverse (Z'Z)^-1.
    std::vector<double> Z(static_cast<size_t>(ms) * ms, 0.0);
    for (int l = 0; l < L; ++l)
        for (int j = 0; j < L; ++j) {
            const int cl = l < nz ? zcol(l) : 0, cj = j < nz ? zcol(j) : 0;
            Z[static_cast<size_t>(l) * ms + j] = at(cl, cj);
        }
    if ((rc = mat_invsym_sweep(Z.data(), 0, L - 1, nullptr, -1))) return rc == 909 ? 950 : failure_exit();
    if (!mat_store("z'z", MAT_SYMMETRIC, Z.data(), ms, 0, L - 1, 0, L - 1)) return failure_exit();
    // 13. P = X'Z (Z'Z)^-1.
    std::vector<double> P(static_cast<size_t>(k) * L);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < L; ++j) {
            if (interp_poll_break(winpoll.pollrate[1])) return failure_exit();
            double s = 0;
            for (int l = 0; l < L; ++l) s += xz[static_cast<size_t>(i) * L + l] * Z[static_cast<size_t>(l) * ms + j];
            P[static_cast<size_t>(i) * L + j] = s;
        }
    if (!mat_store("z'z", MAT_FULL, P.data(), L, 0, k - 1, 0, L - 1)) return failure_exit();
    // 14. The second stage: X'Z (Z'Z)^-1 Z'y and X'Z (Z'Z)^-1 Z'X.
    std::vector<double> xty(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) {
        if (interp_poll_break(winpoll.pollrate[1])) return failure_exit();
        double s = 0;
        for (int l = 0; l < L; ++l) s += P[static_cast<size_t>(i) * L + l] * zy[static_cast<size_t>(l)];
        xty[static_cast<size_t>(i)] = s;
        for (int j = 0; j <= i; ++j) {
            double t = 0;
            for (int l = 0; l < L; ++l) t += xz[static_cast<size_t>(j) * L + l] * P[static_cast<size_t>(i) * L + l];
            A[i * ms + j] = A[j * ms + i] = t;
        }
    }
    // 15.
    if (w && w->robust) {
        w->transform = 1;
        w->transform_first = 1 + e;
        w->transform_end = c;
        std::snprintf(w->transform_name, sizeof w->transform_name, "%s", "z'z");
    } else {
        drop_est("z'z");
    }
    drop_est("z'y");
    drop_est("x'z");
    if (!mat_store("xTy", MAT_FULL, xty.data(), k, 0, 0, 0, k - 1)) return failure_exit();
    // 16.
    if ((rc = mat_invsym_sweep(A, 0, k - 1, nullptr, o->hascons ? k - 1 : -1))) return rc == 909 ? 950 : failure_exit();
    if (!mat_store("VCE", MAT_SYMMETRIC, A, ms, 0, k - 1, 0, k - 1)) return failure_exit();
    // 17.
    if ((rc = ms_append_varlist(ctx, cs, nullptr, 1, k - cons + 1, cons))) return failure_exit();
    cs->fvstate = 2;
    // 18. In deviation form P maps centred instruments (its constant
    // column is 0): the sandwich centres them before the transform.
    return interp.break_flag ? failure_exit() : 0;
}

int reg_2sls_run(syntax_ctx *ctx, reg_options *o, vce_work *w)
{
    const int64_t ms = ksettings.matsize;
    std::vector<double> V, wv, b;
    try {
        V.assign(static_cast<size_t>(ms) * ms, 0.0);
        wv.assign(static_cast<size_t>(ms), 0.0);
        b.assign(static_cast<size_t>(ms), 0.0);
    } catch (...) {
        return err_report(909);
    }
    matst.matrix_class = MAT_CLASS_EST;
    // 1.
    reg_results r{};
    int32_t k = 0;
    if (!reg_results_get(&r) || !nobj_find("regress", MAT_CLASS_EST, &k)) return failure_exit();
    mat_copy_out("xTy", wv.data(), ms);
    mat_copy_out("VCE", V.data(), ms);
    // 2.
    int rank = k;
    for (int i = 0; i < k; ++i)
        if (V[static_cast<size_t>(i) * ms + i] == 0.0) --rank;
    // 3.
    for (int i = 0; i < k; ++i) {
        neumaier_sum s;
        for (int j = 0; j < k; ++j) s.add(V[static_cast<size_t>(i) * ms + j] * wv[static_cast<size_t>(j)]);
        b[static_cast<size_t>(i)] = s.value();
    }
    // 4.
    const double N = r.N;
    const int64_t Ni = reg_n_int(N);
    int64_t df_r = o->dof >= 0 ? o->dof : o->mse1 ? Ni : Ni - rank;
    const bool cons_like = r.constant || o->tsscons;
    const int64_t df_t = cons_like ? Ni - 1 : Ni;
    const int df_m = cons_like ? rank - 1 : rank;
    const bool deviation = r.deviation != 0;
    const double ybar = r.sum_y / N;
    double *Vd = V.data();
    auto Vat = [&](int i, int j) -> double & { return Vd[static_cast<size_t>(i) * ms + j]; };
    // 5. The constant of the deviation form. The means of y and of every
    // column (regressors, then excluded instruments) centre the residuals
    // and the sandwich.
    std::vector<double> centre, centred_v;
    if (deviation && r.constant && k > 1) {
        // The model-based variance in the centred coordinates: the slopes'
        // block as the sweep left it, the constant at the means 1/N apart.
        try {
            centred_v.assign(static_cast<size_t>(k) * static_cast<size_t>(k), 0.0);
        } catch (...) {
            return err_report(909);
        }
        for (int i = 0; i < k - 1; ++i)
            for (int j = 0; j < k - 1; ++j) centred_v[static_cast<size_t>(i) * k + j] = Vat(i, j);
        centred_v[static_cast<size_t>(k - 1) * k + k - 1] = 1.0 / N;
    }
    if (deviation) {
        mat_copy_out("mns", wv.data(), ms);
        const int cols = ctx->var_count - 1;
        try {
            centre.assign(static_cast<size_t>(cols) + 1, 0.0);
        } catch (...) {
            return err_report(909);
        }
        centre[0] = ybar;
        for (int j = 0; j < cols; ++j) centre[static_cast<size_t>(j) + 1] = wv[static_cast<size_t>(j)] / N;
        neumaier_sum c;
        c.add(ybar);
        for (int j = 0; j < k - 1; ++j) c.add(-((wv[static_cast<size_t>(j)] / N) * b[static_cast<size_t>(j)]));
        b[static_cast<size_t>(k - 1)] = c.value();
        for (int i = 0; i < k - 1; ++i) {
            if (interp_poll_break(winpoll.pollrate[1])) return failure_exit();
            neumaier_sum s;
            for (int j = 0; j < k - 1; ++j)
                if (Vat(j, j) != 0.0) s.add((wv[static_cast<size_t>(j)] / N) * Vat(i, j));
            Vat(k - 1, i) = Vat(i, k - 1) = -s.value();
        }
        neumaier_sum d;
        d.add(1.0 / N);
        for (int i = 0; i < k - 1; ++i) d.add(-((wv[static_cast<size_t>(i)] / N) * Vat(i, k - 1)));
        Vat(k - 1, k - 1) = d.value();
        if (!mat_store("VCE", MAT_SYMMETRIC, Vd, ms, 0, k - 1, 0, k - 1)) return failure_exit();
    }
    // 6. The residuals with the observed regressors.
    reg_pass pass = reg_pass_make(ctx, b.data(), k - (r.constant ? 1 : 0), r.constant != 0, true);
    if (deviation) {
        pass.centre = centre.data();
        pass.inv_n = 1.0 / N;
    }
    reg_obs_list list;
    bool parallel = false;
    if (reg_pass_parallel(pass, pass.last - pass.first + 1)) {
        reg_sample_obs(list, pass);
        parallel = reg_pass_parallel(pass, list.size());
    }
    double rss = 0;
    int rc = parallel ? reg_rss_par(pass, list, &rss) : reg_rss(pass, &rss);
    if (rc) return rc == 909 ? err_report(909) : (eret_clear(0), rc);
    if (rss < 0) rss = 0;
    // 7, 8, 9.
    double tss = r.yy;
    if (cons_like && !deviation) tss -= r.sum_y * r.sum_y / N;
    double mss = tss - rss;
    const double mse = o->mse1 ? 1.0 : df_r < 1 ? 0.0 : rss / static_cast<double>(df_r);
    double r2 = tss > 0 ? 1 - rss / tss : MISSING_VALUE;
    if (r2 < 0) r2 = MISSING_VALUE;
    // 10. The model F: the Wald statistic of the slopes under the
    // classical variance, b_s' (V_ss)^-1 b_s / (df_m mse).
    double F = MISSING_VALUE;
    if (!r.constant || df_m < 1 || tss <= 0) {
        r2 = MISSING_VALUE;
    } else {
        if (mat_invsym_sweep(Vd, 0, k - 2, nullptr, -1)) return failure_exit();
        neumaier_sum q;
        for (int i = 0; i < k - 1; ++i) {
            win_poll(winpoll.pollrate[1]);
            q.add(b[static_cast<size_t>(i)] * b[static_cast<size_t>(i)] * Vat(i, i));
            for (int j = 0; j < i; ++j) q.add(2 * b[static_cast<size_t>(i)] * b[static_cast<size_t>(j)] * Vat(i, j));
        }
        F = mse > 0 ? q.value() / (mse * df_m) : MISSING_VALUE;
        mat_copy_out("VCE", Vd, ms);
    }
    // 11.
    const double r2_a = r2 != MISSING_VALUE && df_r > 0
                            ? 1 - (1 - r2) * static_cast<double>(df_t) / static_cast<double>(df_r)
                            : MISSING_VALUE;
    // 12.
    if (interp.break_flag) return failure_exit();
    // 13. The robust variance.
    const bool robust = w && w->robust;
    std::vector<double> lo;
    // What the means miss of the exact ones: for the robust variance's
    // residuals and rows, and for the predictions' centring.
    if (deviation) {
        try {
            lo.assign(centre.size(), 0.0);
        } catch (...) {
            return err_report(909);
        }
        if ((rc = reg_centre_residue(pass, parallel ? &list : nullptr, static_cast<int>(centre.size()), lo.data())))
            return rc == 909 ? err_report(909) : (eret_clear(0), rc);
    }
    if (robust) {
        w->centre = w->centre_lo = nullptr;
        if (deviation) {
            // The sandwich about the exact means: the slopes' block of V
            // with the constant's 1/N beside it, the columns' means and
            // what they miss (taken out of the residuals too).
            pass.centre_lo = lo.data();
            for (int i = 0; i < k - 1; ++i) Vat(k - 1, i) = Vat(i, k - 1) = 0.0;
            Vat(k - 1, k - 1) = 1.0 / N;
            w->centre = centre.data();
            w->centre_lo = lo.data();
            w->centred_out = &centred_v;
        }
        w->sample_var = static_cast<uint32_t>(touse.touse_outcome_var);
        w->weight_var = touse.touse_weight_var;
        w->absorb_var = 0;
        w->absorb_groups = 0;
        w->index_count = 0;
        w->first_var = 0;
        bool lev_one = false;
        if (w->hc2 || w->hc3)
            rc = parallel ? reg_hc_scores_par(pass, list, Vd, w->hc2, w->score_var, &lev_one)
                          : reg_hc_scores(pass, Vd, w->hc2, w->score_var, &lev_one);
        else
            rc = parallel ? reg_write_residuals_par(pass, list, w->score_var)
                          : reg_write_residuals(pass, w->score_var);
        if (rc) return rc == 909 ? err_report(909) : (eret_clear(0), rc);
        w->n_params = rank;
        // N as the fit has it (a sum of importance weights need not be
        // whole): the small-sample factor and e(df_r) = N - k truncated
        // are then those of the model-based fit.
        w->n = N;
        w->n_covariates = k - (r.constant ? 1 : 0);
        w->constant = r.constant;
        w->regress_df = 1;
        w->zero_factor = lev_one ? 1 : 0;
        w->no_adjust = (w->hc2 || w->hc3) ? 1 : 0;
        rc = vce_robust_post(ctx, w, Vd, wv.data());
        w->centre = w->centre_lo = nullptr;
        w->centred_out = nullptr;
        if (rc) {
            eret_clear(0);
            return rc;
        }
        df_r = static_cast<int64_t>(w->df_r);
        if (w->hc2 || w->hc3) eret_set_vcetype(w->hc2 ? "Robust HC2" : "Robust HC3");
        matst.matrix_class = MAT_CLASS_EST;
        drop_est(w->transform_name);
        if (!mat_store("VCE", MAT_SYMMETRIC, Vd, ms, 0, k - 1, 0, k - 1)) return failure_exit();
    }
    // The map of a raw design row into the centred coordinates (each
    // regressor less its exact mean times the constant) and the
    // coefficients there, the constant being the mean of y.
    est_centring cen;
    const bool have_cen = centred_v.size() == static_cast<size_t>(k) * static_cast<size_t>(k) && !lo.empty();
    if (have_cen) {
        std::vector<double> c(b.begin(), b.begin() + k);
        c[static_cast<size_t>(k - 1)] = centre[0] + lo[0];
        if (est_centring_begin(&cen, centred_v.data(), k, k) || est_centring_coef(&cen, c.data()))
            return err_report(909);
        for (int j = 0; j < k - 1; ++j)
            est_centring_term(&cen, k - 1, j, -centre[static_cast<size_t>(j) + 1], -lo[static_cast<size_t>(j) + 1]);
    }
    // 15 first when the user's constant column of a hascons fit takes the
    // constant: the test is that of the slopes, _cons last.
    const bool folded = o->cons_col >= 0;
    int dfm = df_m;
    auto robust_wald = [&](double *bw, double *Vw) {
        int got = 0;
        double chi2 = MISSING_VALUE;
        reg_wald_slopes(&got, &chi2, -1, k, r.constant != 0, r.constant ? 1 : 0, bw, Vw);
        F = got > 0 && chi2 != MISSING_VALUE ? chi2 / got : MISSING_VALUE;
    };
    if (folded) {
        if (robust) {
            // The user's column, dropped in this form, stays out of the
            // test as _cons does (a dropped column would void it).
            std::vector<double> Vw(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(k) * ms), bw(b);
            for (const int j : {o->cons_col, k - 1}) {
                for (int i = 0; i < k; ++i)
                    Vw[static_cast<size_t>(j) * ms + i] = Vw[static_cast<size_t>(i) * ms + j] = 0.0;
                Vw[static_cast<size_t>(j) * ms + j] = 1.0;
            }
            const int32_t out[3] = {o->cons_col, k - 1, -1};
            int got = 0;
            double chi2 = MISSING_VALUE;
            est_wald_chi2(&got, &chi2, -1, k, out, bw.data(), Vw.data());
            F = got > 0 && chi2 != MISSING_VALUE ? chi2 / got : MISSING_VALUE;
        }
        reg_hascons_fold(Vd, ms, b.data(), k, o->cons_col, o->cons_value,
                         o->cons_coef.empty() ? nullptr : o->cons_coef.data());
        if (have_cen)
            est_centring_fold(&cen, o->cons_col, o->cons_value, o->cons_coef.empty() ? nullptr : o->cons_coef.data());
        matst.matrix_class = MAT_CLASS_EST;
        if (!mat_store("VCE", MAT_SYMMETRIC, Vd, ms, 0, k - 1, 0, k - 1)) return failure_exit();
    }
    // 14.
    matst.matrix_class = MAT_CLASS_EST;
    if (!mat_store("_b", MAT_FULL, b.data(), ms, 0, 0, 0, k - 1)) return failure_exit();
    if (have_cen && est_centring_post(&cen)) return failure_exit();
    // 15.
    if (robust && !folded) robust_wald(b.data(), Vd);
    // 16.
    reg_results_fit(&r, rss, tss, mss, mse, r2, r2_a, F, df_r, df_t, rank, dfm);
    if (reg_results_put(&r, k)) return failure_exit();
    reg_results_to_legacy(&r);
    est_post_weight_info(ctx);
    eret_set_scalar("N", legacy_result(1), RESULT_VISIBLE);
    eret_set_scalar("df_m", legacy_result(3), RESULT_VISIBLE);
    eret_set_scalar("df_r", legacy_result(5), RESULT_VISIBLE);
    eret_set_scalar("rmse", legacy_result(9), RESULT_VISIBLE);
    eret_set_scalar("F", F, RESULT_VISIBLE);
    eret_set_scalar("r2", r2, RESULT_VISIBLE);
    eret_set_scalar("mss", mss, RESULT_VISIBLE);
    eret_set_scalar("rss", rss, RESULT_VISIBLE);
    eret_set_scalar("r2_a", r2_a, RESULT_VISIBLE);
    eret_set_macro("predict", "regriv_p", RESULT_VISIBLE);
    eret_set_macro("model", "iv", RESULT_VISIBLE);
    return 0;
}

int reg_iv_fit(syntax_ctx *ctx, reg_options *o, vce_work *w)
{
    const size_t ms = static_cast<size_t>(ksettings.matsize);
    std::vector<double> A;
    try {
        A.assign(ms * ms, 0.0);
    } catch (...) {
        return err_report(909);
    }
    int rc = reg_accum_iv(ctx, o, w, A.data());
    std::vector<double>().swap(A);
    if (rc) return rc;
    return reg_2sls_run(ctx, o, w);
}
