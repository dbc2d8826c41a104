// The results of the quantile regression: the raw sample quantile of the
// dependent variable with the sum of deviations about it, the density
// estimate of the residuals at zero, and the objects and r() results the
// outer command and predict read; see qreg.h.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/qreg/qreg.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/estimation/results/eret_post.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"

namespace {

constexpr int STRIPE_KIND = 49;

// Used for failures after objects have begun to be stored: clears the partial estimation results,
// then returns 1 if Break was pressed and 950 otherwise.
int fail_objects()
{
    eret_clear(0);
    return interp.break_flag ? 1 : 950;
}

}  // namespace

// Must run after the iterations, since it reuses v_dir as a sort key and v_list as a list of
// observation numbers. The list is sorted twice, first by y for the raw quantile, then by residual
// for the density.
int qreg_post(qreg_fit_state &f)
{
    dsa_store *ds = dsa_sys.cur;
    syntax_ctx *ctx = f.syn;
    // 1.
    eret_clear(0);
    // 2. The sample in dataset order, with y in the direction variable
    // (free after the iterations) as the sort key.
    std::vector<double> x(static_cast<size_t>(f.m + 3));
    int64_t n = 0;
    double sum_w = 0;
    for (int64_t o = ctx->first; o <= ctx->last; ++o) {
        double y, w;
        if (!qreg_obs(f, o, x.data(), &y, &w)) continue;
        ++n;
        // Cell n of v_list holds the nth sample observation. Since n never exceeds o, the list
        // stays within the dataset's rows.
        dsa_put_double(ds, f.v_list, static_cast<uint64_t>(n), static_cast<double>(o));
        dsa_put_double(ds, f.v_dir, static_cast<uint64_t>(o), y);
        sum_w += w;
    }
    auto at = [&](int64_t pos) { return static_cast<int64_t>(dsa_get_double(ds, f.v_list, static_cast<uint64_t>(pos))); };
    auto wt = [&](int64_t o) { return f.weighted ? f.rd.weight(f.rd.record(o)) : 1.0; };
    // 3, 4. The raw quantile.
    if (n > 0)
        if (int rc = sort_index_by_var(ctx, f.v_dir, f.v_list, 1, n)) return rc;
    int64_t h = 1;
    if (f.weighted) {
        double cum = 0;
        // Stays at the last position if rounding keeps the cumulated share below q. Weights 1, 2,
        // 1 with q 0.5 give shares 0.25, then 0.75, so h is 2.
        h = n;
        for (int64_t p = 1; p <= n; ++p) {
            cum += wt(at(p));
            if (cum / sum_w >= f.q) {
                h = p;
                break;
            }
        }
    } else {
        // Truncates to one order statistic without averaging: n 10 and q 0.5 give 5.5, hence 5.
        // The clamp covers the ends, as n 3 and q 0.1 give 0, hence 1.
        h = static_cast<int64_t>((static_cast<double>(n) + 1) * f.q);
        h = std::max<int64_t>(1, std::min<int64_t>(h, n));
    }
    const double q_v = n > 0 ? dsa_get_double(ds, f.v_dir, static_cast<uint64_t>(at(h))) : 0x1p1023;
    // 5. The deviations about it, the list rewritten in dataset order.
    double sum_rdev = 0;
    n = 0;
    for (int64_t o = ctx->first; o <= ctx->last; ++o) {
        double y, w;
        if (!qreg_obs(f, o, x.data(), &y, &w)) continue;
        dsa_put_double(ds, f.v_list, static_cast<uint64_t>(++n), static_cast<double>(o));
        const double d = y - q_v;
        // Both branches add a nonnegative amount: with q 0.25 and w 1, d 4 adds 1 and d -4 adds 3.
        sum_rdev += d > 0 ? w * d * f.q : w * d * (f.q - 1);
    }
    // 6 - 11. The density of the residuals at zero.
    if (n > 0)
        if (int rc = sort_index_by_var(ctx, f.v_resid, f.v_list, 1, n)) return rc;
    auto res = [&](int64_t pos) { return dsa_get_double(ds, f.v_resid, static_cast<uint64_t>(at(pos))); };
    int64_t K = h;
    double a = 0, b = 0;
    {
        double cum = 0;
        for (int64_t p = 1; p <= n; ++p) {
            const double w = wt(at(p));
            cum += w;
            if (cum / sum_w >= f.q) {
                K = p;
                // Splits the weight of observation K at the target q * sum_w: b is the part above
                // it, a the part below. With 100 unweighted observations and q 0.5, K is 50, b 0
                // and a 1.
                b = cum - f.q * sum_w;
                a = w - b;
                break;
            }
        }
    }
    const double Bw = std::sqrt(sum_w);
    int64_t L = K, m = K;
    // Moves up until the residual is positive and at least Bw of weight is gathered, or the list
    // ends. In the 100-observation example Bw is 10, so L reaches 60 if that residual is positive;
    // the mirrored loop below takes m to 41.
    while (L < n && (res(L) <= 0 || b < Bw)) {
        ++L;
        b += wt(at(L));
    }
    while (m > 1 && (res(m) >= 0 || a < Bw)) {
        --m;
        a += wt(at(m));
    }
    const double delta = n > 0 ? res(L) - res(m) : 0;
    // The caps stop a heavy last observation from counting beyond Bw, and f.kb discounts the basis
    // observations, whose residuals are 0. In the example with two basis rows this is 18 / 100 /
    // delta. A zero delta is returned as it is, which avoids dividing by it.
    const double f_r = delta > 0 ? (std::min(Bw, a) + std::min(Bw, b) - f.kb) / sum_w / delta : delta;
    // 12.
    ret_set_scalar("f_r", f_r, RESULT_VISIBLE);
    // L and m are positions in the residual ordering, not observation numbers.
    ret_set_scalar("j1_r", static_cast<double>(L), RESULT_VISIBLE);
    ret_set_scalar("j2_r", static_cast<double>(m), RESULT_VISIBLE);
    const int saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    const int k = f.k;
    // Works on copies, so f.b and f.g keep the form the fit used. Slot 0 is unused, hence the + 1
    // when they are stored.
    std::vector<double> coef(f.b), sums(f.g);
    qreg_unshift(f, coef.data(), sums.data());
    const bool ok = k == 0 || (mat_store("mns", MAT_FULL, sums.data() + 1, k, 0, 0, 0, k - 1) &&
                               mat_store("_b", MAT_FULL, coef.data() + 1, k, 0, 0, 0, k - 1));
    ms_stripe *cn = ok ? ms_create("colnames", STRIPE_KIND, k > 0 ? k : 1) : nullptr;
    const bool fv = ctx->virtual_columns && ctx->fvlist;
    const bool named = cn && syn_stripe_names(ctx, cn, nullptr, 1, f.m + 1, 1, f.cons ? 1 : 0) == 0 &&
                       (!fv || ms_finalize_fv(cn) == 0);
    // Restored before the failure check, so both paths leave the caller's matrix class in place.
    matst.matrix_class = saved;
    if (!named) return fail_objects();
    reg_results rr{};
    rr.mse = 1.0;
    // Omitted columns cost no degree of freedom, because f.kb excludes them.
    rr.df_r = f.ctx->N - f.kb;
    rr.stepwise = 0;
    std::snprintf(rr.depvar, sizeof rr.depvar, "%s", f.ctx->depvar);
    rr.constant = f.cons ? 1 : 0;
    rr.hascons = 1;
    if (reg_results_put(&rr, k)) return fail_objects();
    est.est_state = 15;
    est.est_fv_stripe_flag = fv ? fv_stripe_flag(f.ctx->depvar) : 0;
    const double values[9] = {static_cast<double>(f.ctx->N),
                              sum_w,
                              static_cast<double>(f.kb - (f.cons ? 1 : 0)),
                              f.ctx->est_values[QREG_OBJECTIVE],
                              f.q,
                              q_v,
                              sum_rdev,
                              static_cast<double>(f.ctx->status),
                              f.accuracy};
    const char *names[9] = {"N", "sum_w", "df_m", "sum_adev", "q", "q_v", "sum_rdev", "convcode", "tolerance"};
    // Slot 0 means no legacy result: tolerance goes to r() only.
    const int slots[9] = {1, 2, 3, 9, 11, 12, 13, 14, 0};
    legacy_result_set(10, f_r);
    legacy_result_set(15, static_cast<double>(L));
    legacy_result_set(16, static_cast<double>(m));
    for (int i = 0; i < 9; ++i) {
        if (slots[i]) legacy_result_set(slots[i], values[i]);
        ret_set_scalar(names[i], values[i], RESULT_VISIBLE);
    }
    return 0;
}
