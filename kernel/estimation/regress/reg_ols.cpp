// The least-squares fit and its posting; see reg_ols.h.
#include "kernel/estimation/regress/reg_ols.h"

#include <cmath>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/results/eret_post.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_centred.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/regress/est_wald.h"
#include "kernel/estimation/regress/reg_hascons.h"
#include "kernel/estimation/regress/reg_passes.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/estimation/regress/reg_solve.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

// Marks a statistic that is not defined. It is larger than any ordinary value, so a comparison
// such as r2 > R2_ONE has to rule it out first, or a missing R-squared would pass for a perfect
// fit.
constexpr double MISSING_VALUE = 0x1p1023;
// An R-squared above this bound counts as a perfect fit: reg_ols then sets it to exactly 1 and the
// residual sum to 0, so that rounding noise is not reported as residual variance.
constexpr double R2_ONE = 0.99999999999999;

// Clears the estimation results before handing the code back, so that a fit that stops midway
// leaves no partly posted results. The code itself passes through unchanged.
int fail(int rc)
{
    eret_clear(0);
    return rc;
}

// The parallel decision of the data passes, made once and kept with its
// observation list.
struct pass_plan {
    // The list may be used only when parallel is true; after a serial decision its storage has
    // been released. The same plan serves the residual sum, the residuals, the leverage scores and
    // the residue of the means, so the sample is listed at most once per fit.
    bool decided = false, parallel = false;
    reg_obs_list list;
    void decide(const reg_pass &p)
    {
        if (decided) return;
        decided = true;
        const int64_t range = p.last - p.first + 1;
        // The whole observation range is tested first because it costs nothing. Only if it is
        // large enough is the sample listed, and the number of observations really in it then
        // decides: a wide range with few of them in the sample still runs serially.
        if (!reg_pass_parallel(p, range)) return;
        reg_sample_obs(list, p);
        parallel = reg_pass_parallel(p, list.size());
        // Swapping with an empty vector gives the memory back at once, which a plain clear would
        // not have to do.
        if (!parallel) std::vector<int64_t>().swap(list.obs);
    }
};

}  // namespace

// Stores scale times the leading k x k block of A as V_modelbased, with "colnames" as the stripe
// of both rows and columns. A is laid out with matsize entries to a row, while the stored copy is
// packed k to a row. Returns 950 if the stripe is absent, if k is 0 or if a store or stripe copy
// does not succeed; A is left unchanged.
int reg_post_v_modelbased(const syntax_ctx *ctx, const double *A, int k, double scale)
{
    const ms_stripe *cs = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    if (!cs) return 950;
    const int64_t ms = ksettings.matsize;
    std::vector<double> V(static_cast<size_t>(k > 0 ? k : 1) * static_cast<size_t>(k > 0 ? k : 1));
    double f = scale;
    // With analytic weights the factor is divided by the mean weight: a scale of 6 and a mean
    // weight of 2 multiply the block by 3.
    if (ctx->has_weight && ctx->weight_kind == WEIGHT_AW && ctx->mean_weight > 0) f /= ctx->mean_weight;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) V[static_cast<size_t>(i) * k + j] = A[i * ms + j] * f;
    // The matrix class is global state read by the store. It is put back before the result is
    // tested, so that the error return leaves the caller's class in place too.
    const int32_t saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_E;
    const bool ok = k > 0 && mat_store("V_modelbased", MAT_SYMMETRIC, V.data(), k, 0, k - 1, 0, k - 1);
    matst.matrix_class = saved;
    if (!ok) return 950;
    ms_stripe *rs = ms_create_for_matrix("V_modelbased", MAT_CLASS_E, 0, k);
    if (!rs || ms_copy_range(rs, cs, 0, k, 0)) return 950;
    ms_stripe *cl = ms_create_for_matrix("V_modelbased", MAT_CLASS_E, 1, k);
    if (!cl || ms_copy_range(cl, cs, 0, k, 0)) return 950;
    return 0;
}

// Chi-squared test of the slopes, with the rank found in *got. V is overwritten when the constant
// is set apart, so a caller that still needs its matrix must pass a copy.
void reg_wald_slopes(int *got, double *chi2, int required_rank, int k, bool constant, int exclude_last, double *b,
                     double *V)
{
    // The raw constant's variance grows with the square of the means: the
    // constant's row in the first sweep, which only tells the dropped
    // slopes, would condition the slopes on it and lose their digits.
    if (constant && exclude_last && k > 0) {
        const int64_t ms = ksettings.matsize;
        const int c = k - 1;
        // The constant's row and column become those of a term with variance 1 and no covariance
        // with the slopes. The slopes' own block is not touched.
        for (int i = 0; i < k; ++i) V[c * ms + i] = V[i * ms + c] = 0.0;
        V[c * ms + c] = 1.0;
    }
    est_wald_chi2_nocons(got, chi2, required_rank, k, exclude_last, b, V);
}

// N is read from the legacy results and not from r, so reg_results_to_legacy has to run before
// this, as it does in reg_ols. A negative mse gives a missing rmse in place of the root of a
// negative number.
void reg_post_fit_scalars(const reg_results *r)
{
    eret_set_scalar("N", legacy_result(1), RESULT_VISIBLE);
    eret_set_scalar("df_m", r->df_m, RESULT_VISIBLE);
    eret_set_scalar("df_r", static_cast<double>(r->df_r), RESULT_VISIBLE);
    eret_set_scalar("F", r->F, RESULT_VISIBLE);
    eret_set_scalar("r2", r->r2, RESULT_VISIBLE);
    eret_set_scalar("rmse", r->mse < 0 ? MISSING_VALUE : std::sqrt(r->mse), RESULT_VISIBLE);
    eret_set_scalar("mss", r->mss, RESULT_VISIBLE);
    eret_set_scalar("rss", r->rss, RESULT_VISIBLE);
    eret_set_scalar("r2_a", r->r2_a, RESULT_VISIBLE);
}

// Fits from the stored cross products, in the caller's work arrays. A first holds the inverse and,
// after a robust fit, the sandwich variance; q holds X'y, and for a moment the sums behind the
// means; b receives the coefficients. The order is coefficients, sums of squares, statistics,
// variance, the fold of a user's constant column, then the stores. Once the statistics are posted
// the function returns 0.
int reg_ols(syntax_ctx *ctx, reg_options *o, vce_work *w, double *A, double *q, double *b)
{
    const int64_t ms = ksettings.matsize;
    // 1.
    reg_results r{};
    // Everything that follows is taken from the results left by the accumulation, so without them
    // the answer is 301.
    if (!reg_results_get(&r)) return fail(301);
    int32_t kattr = 0;
    nobj_find("regress", MAT_CLASS_EST, &kattr);
    const int k = kattr;
    matst.matrix_class = MAT_CLASS_EST;
    const bool deviation = r.deviation != 0;
    // In deviation form the constant is not part of the system: only the k - 1 slopes are solved
    // for, and the constant is recovered from the means further down.
    const int a = deviation ? k - 1 : k;
    const bool absorb = o->absorb_var != 0;
    const int64_t G = o->absorb_groups;
    const bool robust = w && w->robust;
    // 2. Coefficients.
    for (int i = 0; i < ms; ++i) b[i] = 0;
    if (o->bmat) {
        if (int rc = reg_solve_inverse(b, a, A, q)) return fail(rc);
    } else {
        std::vector<double> z, s;
        try {
            z.assign(static_cast<size_t>(ms), 0.0);
            s.assign(static_cast<size_t>(ms), 0.0);
        } catch (...) {
            return err_report(909);
        }
        if (int rc = reg_solve_chol(b, a, A, q, z.data(), s.data())) return fail(rc);
        // The inverse of all k coefficients, for the leverage and the sandwich.
        mat_copy_out("VCE", A, ms);
    }
    // 3.
    int rank = k;
    // A zero on the diagonal of the inverse marks a dropped column. With k = 4 and one such zero
    // the rank is 3, and the degrees of freedom count 3 parameters.
    for (int i = 0; i < k; ++i)
        if (A[i * ms + i] == 0.0) --rank;
    // 4.
    const double N = r.N;
    const int64_t Ni = reg_n_int(N);
    // 5.
    int64_t df_r = o->dof >= 0 ? o->dof : o->mse1 ? Ni : Ni - rank;
    // The same rule as df_r, but with N as it stands, since a sum of weights may have a fraction.
    // df_rr is the divisor in mse and the adjusted R-squared; df_r is the whole number that is
    // posted.
    double df_rr = o->dof >= 0 ? static_cast<double>(o->dof) : o->mse1 ? N : N - rank;
    // The absorbed groups cost G - 1 degrees of freedom: N = 100, rank 3 and G = 10 leave 97 - 9 =
    // 88. A robust fit with fe keeps the 97.
    if (absorb && !(robust && o->fe)) {
        df_r -= G - 1;
        df_rr -= static_cast<double>(G - 1);
    }
    // 6.
    const bool cons_like = r.constant || o->tsscons;
    const int64_t df_t = cons_like ? Ni - 1 : Ni;
    // The constant, or a total taken about the mean by tsscons, uses one of the rank, so rank 3
    // gives 2 model degrees of freedom.
    const int df_m = cons_like ? rank - 1 : rank;
    const double yy = r.yy, sy = r.sum_y, ybar = sy / N;
    double tss = 0, rss = 0, mss = 0, mse = 0;
    // 8 first: the constant of the deviation form, which the passes need.
    neumaier_sum S;
    // The explained sum of squares b'X'y, with compensated summation because large terms of
    // opposite sign may cancel. In deviation form it covers the slopes alone.
    for (int i = 0; i < a; ++i) S.add(q[i] * b[i]);
    const double Sv = S.value();
    // The means of y and of the regressors (columns 0..a of the context):
    // the passes and the sandwich work about them in deviation form.
    std::vector<double> centre;
    if (deviation) {
        // "mns" holds sums, hence the division by N below. It is read into q as a work array,
        // which is why X'y has to be copied back into q at the end of the block.
        mat_copy_out("mns", q, ms);
        try {
            centre.assign(static_cast<size_t>(a) + 1, 0.0);
        } catch (...) {
            return err_report(909);
        }
        centre[0] = ybar;
        neumaier_sum c;
        c.add(ybar);
        for (int i = 0; i < a; ++i) {
            centre[static_cast<size_t>(i) + 1] = q[i] / N;
            c.add(-((q[i] / N) * b[i]));
        }
        // The constant is the mean of y less each slope times its regressor's mean: a mean of 10,
        // a slope of 2 and a regressor mean of 3 give 4.
        b[a] = c.value();
        mat_copy_out("xTy", q, ms);
    }
    reg_pass pass = reg_pass_make(ctx, b, k - (r.constant ? 1 : 0), r.constant != 0, false);
    if (deviation) {
        // The pass keeps a bare pointer into centre, so the vector must not be resized from here
        // on.
        pass.centre = centre.data();
        pass.inv_n = 1.0 / N;
    }
    pass_plan plan;
    // The residual and model sums of an absorbing fit. Without fe the base is tss, so tss must be
    // set before the call, as both callers do; with fe the base is yy. If rounding puts rss above
    // the base, as 50.0001 against 50, mss becomes 0 and rss the base, so the two still add up.
    auto absorbed_sums = [&]() -> int {
        if (df_m == 0 && !r.constant) {
            rss = yy;
            mss = 0;
            return 0;
        }
        const int64_t n = static_cast<int64_t>(N + 0.5);
        if (int rc = reg_absorb_rss(pass, o->absorb_var, ctx->obs_count > 0 ? ctx->obs_count : n, &rss)) return rc;
        if (rss < 0) rss = 0;
        const double base = o->fe ? yy : tss;
        mss = base - rss;
        if (mss < 0) {
            mss = 0;
            rss = base;
        }
        return 0;
    };
    const int64_t npos = ctx->obs_count;
    if (o->rssmat) {
        // 7. From the matrices.
        if (absorb) {
            if (int rc = reg_tss_about(pass, npos, ybar, &tss)) return fail(rc);
            if (int rc = absorbed_sums()) return fail(rc);
        } else {
            if (!deviation && cons_like) {
                // Raw sums are taken about the mean here: y = 1, 2, 3 has yy = 14 and sy = 6, so
                // tss = 14 - 36 / 3 = 2. In deviation form yy already is that total and is used as
                // it stands.
                tss = yy - sy * sy / N;
                mss = Sv - sy * sy / N;
            } else {
                tss = yy;
                mss = Sv;
            }
            rss = yy - Sv;
            // The difference of two nearly equal sums can fall just below zero in a near-perfect
            // fit. The whole total then goes to the model.
            if (rss < 0) {
                rss = 0;
                mss = tss;
            }
            if (mss < 0) mss = 0;
        }
    } else {
        // 9. By data passes.
        if (G > 1) {
            if (int rc = reg_tss_about(pass, npos, ybar, &tss)) return fail(rc);
        } else {
            tss = !deviation && cons_like ? yy - sy * sy / N : yy;
        }
        if (absorb) {
            if (int rc = absorbed_sums()) return fail(rc);
        } else if (df_m == 0) {
            // With no model degrees of freedom the residual sum is the total, and no pass over the
            // data is needed.
            rss = tss;
            mss = 0;
        } else {
            plan.decide(pass);
            int rc = plan.parallel ? reg_rss_par(pass, plan.list, &rss) : reg_rss(pass, &rss);
            if (rc) return fail(rc == 909 ? err_report(909) : rc);
            if (rss < 0) rss = 0;
            // The model sum is obtained by subtraction, so that mss + rss equals tss; if it comes
            // out negative, the residual sum is cut back to the total.
            mss = tss - rss;
            if (mss < 0) {
                rss = tss;
                mss = 0;
            }
        }
    }
    // The whole df_r decides whether there is anything to divide by, and df_rr, with its fraction,
    // does the dividing. With no degrees of freedom left mse is 0, which makes F missing below
    // when there are slopes.
    mse = o->mse1 ? 1.0 : df_r > 0 ? rss / df_rr : 0.0;
    // 10.
    double r2;
    if (o->fe) r2 = mss > 0 ? 1 - rss / (mss + rss) : MISSING_VALUE;
    else {
        r2 = tss > 0 ? 1 - rss / tss : MISSING_VALUE;
        if (r2 != MISSING_VALUE && r2 > R2_ONE) mss = tss;
    }
    // A perfect fit also sets mse to 0, unless mse1 fixes it at 1, so F becomes missing instead of
    // a huge quotient of rounding error.
    if (r2 != MISSING_VALUE && r2 > R2_ONE) {
        r2 = 1;
        rss = 0;
        mse = o->mse1 ? 1.0 : 0.0;
    }
    // A residual sum above the total gives a negative value, which is reported as missing.
    if (r2 < 0) r2 = MISSING_VALUE;
    // 11.
    double F;
    if (df_m == 0) F = 0;
    else if (mse > 0 && df_m > 0) F = G > 1 ? (yy - rss) / df_m / mse : mss / df_m / mse;
    else F = MISSING_VALUE;
    if (F < 0) F = MISSING_VALUE;
    // 12.
    const double r2_a = r2 != MISSING_VALUE && df_rr > 0 ? 1 - (1 - r2) * static_cast<double>(df_t) / df_rr
                                                         : MISSING_VALUE;
    // 13.
    if (interp.break_flag) return fail(1);
    // The variance in the centred coordinates (the slopes, the constant at
    // the exact means) for what the predictions form from it: the robust
    // sandwich as it is formed there, or the model-based inverse, whose
    // slopes' block is that of the centred products and whose constant at
    // the means has variance 1/N and no covariance.
    std::vector<double> centred_v, cen_lo;
    // Fills cen_lo with what the rounded means miss, the entry of y first and then one for each
    // slope. It does its pass once and returns at once on a later call; outside deviation form, or
    // with absorption, cen_lo stays empty, and the users of it test for that.
    auto centre_residue = [&]() -> int {
        if (!cen_lo.empty() || !deviation || absorb) return 0;
        try {
            cen_lo.assign(centre.size(), 0.0);
        } catch (...) {
            return err_report(909);
        }
        plan.decide(pass);
        const int rc = reg_centre_residue(pass, plan.parallel ? &plan.list : nullptr, a + 1, cen_lo.data());
        return rc == 909 ? err_report(909) : rc;
    };
    // 14. The robust variance.
    if (robust) {
        // The work block belongs to the caller, so these fields are set again here before the
        // absorption settings and the small-sample switches of this fit are filled in.
        w->sample_var = static_cast<uint32_t>(touse.touse_outcome_var);
        w->weight_var = touse.touse_weight_var;
        w->absorb_var = 0;
        w->absorb_groups = 0;
        w->absorb_nested = 0;
        w->index_count = 0;
        w->transform = 0;
        w->zero_factor = 0;
        w->no_adjust = 0;
        w->first_var = 0;
        bool lev_one = false;
        int rc;
        // What the means miss of the exact ones, taken out of the residuals
        // and of the sandwich's rows: a robust variance weighs each
        // residual by its row, so that an offset of the residuals common to
        // every observation does not cancel.
        if ((rc = centre_residue())) return fail(rc);
        std::vector<double> &lo = cen_lo;
        if (!lo.empty()) pass.centre_lo = lo.data();
        // The residuals or leverage-adjusted scores must be in score_var before vce_robust_post is
        // called. The leverage needs A while it still holds the inverse, so this also has to come
        // before the sandwich overwrites it.
        if (w->hc2 || w->hc3) {
            plan.decide(pass);
            rc = plan.parallel ? reg_hc_scores_par(pass, plan.list, A, w->hc2, w->score_var, &lev_one)
                               : reg_hc_scores(pass, A, w->hc2, w->score_var, &lev_one);
        } else if (absorb) {
            rc = reg_absorb_scores(pass, o->absorb_var, w->score_var, npos);
        } else {
            plan.decide(pass);
            rc = plan.parallel ? reg_write_residuals_par(pass, plan.list, w->score_var)
                               : reg_write_residuals(pass, w->score_var);
        }
        if (rc) return fail(rc == 909 ? err_report(909) : rc);
        // The rank and not k, so that dropped columns do not count as parameters.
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
        if (o->cons_col >= 0) {
            std::vector<double> Vm;
            try {
                // The fold is made on a copy, because the sandwich still needs the unfolded
                // inverse in A. The copy keeps matsize entries to a row, and no coefficients are
                // passed, since b is folded later.
                Vm.assign(A, A + static_cast<size_t>(k) * static_cast<size_t>(ms));
            } catch (...) {
                return fail(err_report(909));
            }
            reg_hascons_fold(Vm.data(), ms, nullptr, k, o->cons_col, o->cons_value,
                             o->cons_coef.empty() ? nullptr : o->cons_coef.data());
            rc = reg_post_v_modelbased(ctx, Vm.data(), k, mse);
        } else {
            rc = reg_post_v_modelbased(ctx, A, k, mse);
        }
        if (rc) return fail(rc);
        if (absorb) {
            w->absorb_var = o->absorb_var;
            w->absorb_groups = G;
            // With fe the groups stay out of the cluster degrees of freedom.
            w->absorb_nested = o->fe;
        }
        // In deviation form the sandwich is formed about the means: V there
        // is the slopes' block with the constant's 1/N beside it.
        w->centre = nullptr;
        w->centre_lo = nullptr;
        if (deviation) {
            w->centre = centre.data();
            w->centre_lo = absorb ? nullptr : lo.data();
            // About the means the constant is uncorrelated with the slopes and its entry is 1/N,
            // 0.02 for N = 50. This overwrites the raw constant's row, so V_modelbased has to be
            // posted before it.
            for (int i = 0; i < a; ++i) A[a * ms + i] = A[i * ms + a] = 0.0;
            A[a * ms + a] = 1.0 / N;
            w->centred_out = &centred_v;
        }
        matst.matrix_class = MAT_CLASS_EST;
        rc = vce_robust_post(ctx, w, A, q);
        // These pointers refer to vectors local to this function, while the work block outlives
        // it. They are cleared before the code is tested, so an error return does not leave them
        // dangling.
        w->centre = w->centre_lo = nullptr;
        w->centred_out = nullptr;
        if (rc) return fail(rc);
        if (w->hc2 || w->hc3) eret_set_vcetype(w->hc2 ? "Robust HC2" : "Robust HC3");
        // The degrees of freedom are now those the robust routine settled on. The mse and adjusted
        // R-squared computed above keep the earlier ones.
        df_r = static_cast<int64_t>(w->df_r);
        df_rr = static_cast<double>(w->df_r);
        matst.matrix_class = MAT_CLASS_EST;
        if (!mat_store("VCE", MAT_SYMMETRIC, A, ms, 0, k - 1, 0, k - 1)) return fail(interp.break_flag ? 1 : 950);
    } else {
        // A model-based fit needs no residuals for its variance; they are written only when the
        // caller asked for scores.
        if (w && w->score_var && w->has_score) {
            plan.decide(pass);
            int rc = plan.parallel ? reg_write_residuals_par(pass, plan.list, w->score_var)
                                   : reg_write_residuals(pass, w->score_var);
            if (rc) return fail(rc == 909 ? err_report(909) : rc);
        }
        if (deviation && r.constant && k > 1) {
            if (int rc = centre_residue()) return fail(rc);
            try {
                centred_v.assign(static_cast<size_t>(k) * static_cast<size_t>(k), 0.0);
            } catch (...) {
                return fail(err_report(909));
            }
            // The slopes' block and the 1/N are both left without the factor mse, as A itself is
            // in a model-based fit.
            for (int i = 0; i < a; ++i)
                for (int j = 0; j < a; ++j) centred_v[static_cast<size_t>(i) * k + j] = A[i * ms + j];
            centred_v[static_cast<size_t>(a) * k + a] = 1.0 / N;
        }
    }
    // The map of a raw design row into those coordinates: each slope's
    // column less its exact mean times the constant's.
    est_centring cen;
    // The size test also covers the cases where centred_v was not filled, such as a fit that is
    // not in deviation form; the centred posting is then skipped altogether.
    const bool have_cen = centred_v.size() == static_cast<size_t>(k) * static_cast<size_t>(k) && k > 1;
    if (have_cen) {
        // The coefficients there: the slopes, and the constant at the
        // exact means, the mean of y.
        std::vector<double> c(b, b + k);
        c[static_cast<size_t>(a)] = centre[0] + (cen_lo.empty() ? 0.0 : cen_lo[0]);
        if (est_centring_begin(&cen, centred_v.data(), k, k) || est_centring_coef(&cen, c.data()))
            return fail(err_report(909));
        // With a regressor mean of 3 the raw row (5, 1) maps to (2, 1): the constant's 1 times -3
        // is added to the slope's column. The small correction is passed separately, so that it is
        // not lost by adding it to the mean.
        for (int j = 0; j < a; ++j)
            est_centring_term(&cen, a, j, -centre[static_cast<size_t>(j) + 1],
                              cen_lo.empty() ? 0.0 : -cen_lo[static_cast<size_t>(j) + 1]);
    }
    // The user's constant column of a hascons fit takes the constant. The
    // robust model test is that of the slopes, _cons last: taken before.
    int wald_got = 0;
    double wald_chi2 = MISSING_VALUE;
    const bool wald_before = robust && df_m != 0 && o->cons_col >= 0;
    if (wald_before) {
        std::vector<double> Vw, bw;
        try {
            // Copies, because reg_wald_slopes overwrites the constant's row and column, and A and
            // b are still to be folded and stored.
            Vw.assign(A, A + static_cast<size_t>(k) * static_cast<size_t>(ms));
            bw.assign(b, b + k);
        } catch (...) {
            return fail(err_report(909));
        }
        reg_wald_slopes(&wald_got, &wald_chi2, df_m, k, r.constant != 0, cons_like ? 1 : 0, bw.data(), Vw.data());
    }
    if (o->cons_col >= 0) {
        // Variance, coefficients and the centred form are folded with the same column and value so
        // that they keep describing one parametrisation. VCE is then stored again, since the
        // stored one is still unfolded.
        reg_hascons_fold(A, ms, b, k, o->cons_col, o->cons_value,
                         o->cons_coef.empty() ? nullptr : o->cons_coef.data());
        if (have_cen)
            est_centring_fold(&cen, o->cons_col, o->cons_value, o->cons_coef.empty() ? nullptr : o->cons_coef.data());
        matst.matrix_class = MAT_CLASS_EST;
        if (!mat_store("VCE", MAT_SYMMETRIC, A, ms, 0, k - 1, 0, k - 1)) return fail(interp.break_flag ? 1 : 950);
    }
    // 15.
    matst.matrix_class = MAT_CLASS_EST;
    // Stored after the fold, as a single row of k, so that _b and VCE agree in their columns.
    if (!mat_store("_b", MAT_FULL, b, ms, 0, 0, 0, k - 1)) return fail(interp.break_flag ? 1 : 950);
    if (have_cen && est_centring_post(&cen)) return fail(interp.break_flag ? 1 : 950);
    // 16. The robust F is the Wald test of the slopes.
    int dfm = df_m;
    if (robust) {
        if (df_m == 0) F = 0;
        else {
            int got = 0;
            double chi2 = MISSING_VALUE;
            if (wald_before) {
                got = wald_got;
                chi2 = wald_chi2;
            } else {
                // Here A itself may be altered: VCE has been stored by now and A is not read again
                // in this function.
                reg_wald_slopes(&got, &chi2, df_m, k, r.constant != 0, cons_like ? 1 : 0, b, A);
            }
            dfm = got;
            // The divisor is the rank the test found, which may be less than df_m: a chi-squared
            // of 12 on 3 gives F = 4. The same count is then passed on as the model degrees of
            // freedom.
            F = chi2 != MISSING_VALUE && dfm > 0 ? chi2 / dfm : MISSING_VALUE;
        }
    }
    // 17.
    reg_results_fit(&r, rss, tss, mss, mse, r2, r2_a, F, df_r, df_t, rank, dfm);
    // The results are stored and copied to the legacy ones before the scalars are posted, as
    // reg_post_fit_scalars reads N from there.
    if (reg_results_put(&r, k)) return fail(950);
    reg_results_to_legacy(&r);
    est_post_weight_info(ctx);
    // 18.
    reg_post_fit_scalars(&r);
    // 19.
    if (absorb) {
        eret_set_scalar("df_a", static_cast<double>(G - 1), RESULT_VISIBLE);
        eret_drop("absvar");
        eret_drop("_estimates_name");
        eret_set_macro("absvar", est_var_name(o->absorb_var), RESULT_VISIBLE);
        eret_set_scalar("tss", tss, RESULT_VISIBLE);
    }
    // 20.
    if (w && w->score_var && w->has_score)
        eret_set_macro("scorevars", est_var_name(w->score_var), RESULT_VISIBLE);
    // 21.
    eret_set_macro("estat_cmd", "regress_estat", RESULT_VISIBLE);
    eret_set_macro("model", "ols", RESULT_VISIBLE);
    eret_set_macro("predict", "regres_p", RESULT_VISIBLE);
    // 22.
    const double Nt = static_cast<double>(Ni);
    // A perfect fit has rss = 0 and no finite logarithm, so ll is not posted. For N = 10 and rss =
    // 10 the value is -5 (log(2 pi) + 0 + 1), about -14.19.
    if (rss > 0 && rss < MISSING_VALUE)
        eret_set_scalar("ll", -0.5 * Nt * (std::log(2 * M_PI) + std::log(rss / Nt) + 1), RESULT_VISIBLE);
    // The log likelihood with the constant alone, whose residual sum is the total mss + rss, or yy
    // with absorption. It depends on a real constant in the model; tsscons alone does not bring it
    // about.
    if (r.constant && rss < MISSING_VALUE && mss < MISSING_VALUE) {
        double h = mss + rss;
        if (h > 0) {
            if (absorb) h = yy;
            eret_set_scalar("ll_0", -0.5 * Nt * (std::log(2 * M_PI) + std::log(h / Nt) + 1), RESULT_VISIBLE);
        }
    }
    return 0;
}
