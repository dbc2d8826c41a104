// The scores of the ordered models and their robust variance; see ologit.h.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/ml_threads.h"
#include "kernel/estimation/ologit/ologit.h"
#include "kernel/estimation/regress/est_wald.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/estimation/vce/rvce.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

// Computes, for each sample observation, the derivatives of its log likelihood with respect to the
// linear index and the cut points, then turns those scores into a robust variance and a Wald test.
// The scores go into consecutive data variables starting at first: the index score, then one per
// cut point. A serial and a threaded driver share the same per-observation routine. The variance
// step reads the variables back, so a driver must have filled them beforehand. Coefficients are
// laid out with the regressors first and the cut points after them.
constexpr double MISS = 0x1p1023;
constexpr double SQRT_2PI = 2.5066282746310007;
constexpr double EXP_MAX = 709;
// Beyond this distance the normal hazard phi(z)/Phi(-z) is taken as its
// asymptote z (the density itself underflows from about 37.5 on).
constexpr double HAZARD_ASYMPTOTE = 35;

// exp with the kernel's guard: "." above 709, 0 below -709.
inline double exp_guarded(double a) { return a > EXP_MAX ? MISS : a < -EXP_MAX ? 0.0 : std::exp(a); }
// The exponent is never positive, so the guard can only act at the low end, where the density
// becomes 0.
inline double phi(double z) { return exp_guarded(-z * z / 2) / SQRT_2PI; }

inline double cell(const dsa_store *s, int var, int64_t obs)
{
    return dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
}

// Returns a category numbered from 1. The last value is not compared: a y that equals none of the
// earlier ones is given the last category.
int category_of(const ologit_cat_table *tab, double y)
{
    for (int j = 0; j < tab->count - 1; ++j)
        if (tab->value[j] == y) return j + 1;
    return tab->count;
}

}  // namespace

// Fills s[0] with the derivative for xb and s[1] to s[K - 1] with those for the cut points; s must
// have room for K values. An observation in category j depends only on the cuts on either side of
// it, so the other entries stay 0. Shifting xb and the cuts by the same amount leaves the
// probability unchanged, which is why the derivatives in each branch cancel in sum.
void ologit_scores_at(const mlk_context *ctx, const ologit_cat_table *tab, double y, double xb, const double *b,
                      double *s)
{
    const int K = tab->count, k = ctx->k_x;
    const bool probit = ctx->model == OLOGIT_KIND_PROBIT;
    const double *kappa = b + k;
    for (int j = 0; j < K; ++j) s[j] = 0;
    const int j = category_of(tab, y);
    // The lowest category has only an upper cut. At xb equal to that cut, z = 0 and the logit
    // gives v = 0.5, so s[1] = 0.5 and s[0] = -0.5.
    if (j == 1) {
        const double z = xb - kappa[0];
        double v;
        if (probit) {
            v = z > HAZARD_ASYMPTOTE ? z : phi(z) / normal_cdf(-z);
        } else {
            const double e = exp_guarded(z);
            // An overflowing exponential would make the quotient meaningless, so its limit 1 is
            // used.
            v = e >= MISS ? 1.0 : e / (1 + e);
        }
        s[1] = v;
        s[0] = -v;
    } else if (j == K) {
        // The top category mirrors the lowest one: only the cut below it matters, and its score is
        // negative because raising that cut makes the category less likely.
        const double u = xb - kappa[K - 2];
        double v;
        if (probit) {
            v = u < -HAZARD_ASYMPTOTE ? u : -phi(u) / normal_cdf(u);
        } else {
            const double t = exp_guarded(-u);
            v = t >= MISS ? -1.0 : -t / (1 + t);
        }
        s[K - 1] = v;
        s[0] = -v;
    } else {
        const double k0 = kappa[j - 2], k1 = kappa[j - 1];
        const double a = xb - k0, c = xb - k1;
        if (probit) {
            // The difference is taken in the tail where both probabilities are small. For c > 0
            // both distribution values lie near 1, and subtracting them directly would lose the
            // digits that matter.
            const double P = c > 0 ? normal_cdf(-c) - normal_cdf(-a) : normal_cdf(a) - normal_cdf(c);
            if (!(P > 0)) {
                // Both tail probabilities lost: the limits of the scores.
                if (c > 0) {
                    s[0] = -c, s[j - 1] = 0, s[j] = c;
                } else {
                    s[0] = -a, s[j - 1] = a, s[j] = 0;
                }
            } else {
                s[j - 1] = -phi(a) / P;
                s[j] = phi(c) / P;
                s[0] = (phi(a) - phi(c)) / P;
            }
        } else {
            // C and B are the odds terms at the lower and upper cut, D is their product and A
            // their ratio B / C. With xb = 0 and cuts -1 and 1, a = 1 and c = -1, so D = 1 and
            // s[0] = 0, while the two cut scores are about -0.425 and 0.425.
            const double B = exp_guarded(c), C = exp_guarded(a), D = exp_guarded(a + c), A = exp_guarded(k0 - k1);
            // D can overflow while B and C do not, as with a = 400 and c = 390, where a + c passes
            // 709. The limits for a large index are then used, in which M / N has become 1 / A.
            if (B >= MISS || C >= MISS || D >= MISS) {
                s[0] = -1;
                s[j - 1] = A < 1 ? A / (A - 1) : MISS;
                s[j] = A < 1 ? 1 / (1 - A) : MISS;
            } else {
                const double M = 1 + C, N = 1 + B;
                s[0] = (1 - D) / (M * N);
                // A is below 1 only when the lower cut is strictly less than the upper one;
                // otherwise the cut scores are set to MISS, which also avoids dividing by zero for
                // equal cuts.
                s[j - 1] = A < 1 ? 1 / ((A - 1) * (M / N)) : MISS;
                s[j] = A < 1 ? (M / N) * A / (1 - A) : MISS;
            }
        }
    }
    // Without regressors there is no index coefficient for this score to belong to.
    if (k == 0) s[0] = 0;
}

void ologit_scores_obs(int first, const mlk_context *ctx, int64_t obs, const double *b)
{
    dsa_store *s = dsa_sys.cur;
    // Observations outside the outcome sample are skipped, so their score cells keep what they
    // held.
    if (cell(s, touse.touse_outcome_var, obs) == 0) return;
    const syntax_ctx *sc = &syntax_global;
    const ologit_cat_table *tab = ologit_table_of(ctx);
    double xb = 0;
    // With a centred basis (the context's model data) b is in that basis
    // and each regressor is read less its mean.
    const double *mean = ologit_means_of(ctx);
    for (int l = 0; l < ctx->k_x; ++l) xb += (cell(s, sc->varlist[l + 1], obs) - (mean ? mean[l] : 0.0)) * b[l];
    if (ctx->offset_var > 0) xb += cell(s, ctx->offset_var, obs);
    double sv[OLOGIT_MAX_CATS];
    ologit_scores_at(ctx, tab, cell(s, sc->varlist[0], obs), xb, b, sv);
    for (int j = 0; j < tab->count; ++j)
        dsa_put_number(s, first + j, static_cast<uint64_t>(obs), s->typ[first + j - 1], sv[j]);
}

// Runs through the observation range of the syntax context in order and polls for a break before
// each one; a break leaves the later cells unwritten.
int ologit_scores(int first, const mlk_context *ctx, const double *b)
{
    const syntax_ctx *sc = &syntax_global;
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (int rc = interp_poll_break()) return rc;
        ologit_scores_obs(first, ctx, obs, b);
    }
    return 0;
}

// Works on the n observation numbers in list, not on a range.
int ologit_scores_par(int first, const mlk_context *ctx, const double *b, int64_t n, const int64_t *list)
{
    const int T = par.threads;
    if (T < 1 || T > par_processors()) return err_report(503);
    // The chunk size is rounded up. Ten observations on four threads give chunks of 3, 3, 3 and 1;
    // when the list runs out early, a later thread gets lo >= hi and does nothing.
    const int64_t chunk = n > 0 ? (n + T - 1) / T : 0;
    // Each observation writes only its own cells.
    ml_run_threads(T, [&](int t) {
        const int64_t lo = t * chunk, hi = std::min(n, (t + 1) * chunk);
        int32_t polls = 0;
        for (int64_t i = lo; i < hi; ++i) {
            // Only thread 0 polls; the others notice a break through the shared flag.
            if (t == 0) win_poll_counter(&polls, winpoll.pollrate[0]);
            if (interp.break_flag) break;
            ologit_scores_obs(first, ctx, list[i], b);
        }
    });
    par.threads = T;
    return interp_poll_break();
}

// H is overwritten: it receives the robust variance, stored with matsize as its leading dimension,
// and is also what gets posted as VCE. b is only read, since the test works on a copy.
int ologit_robust(const mlk_context *ctx, int first, int cluster_var, double *b, double *H)
{
    syntax_ctx *sc = &syntax_global;
    const int k = ctx->k_x, n = ctx->k, m = n - k;
    // One equation for xb (when there are regressors) and one constant-only
    // equation per cut point, whose score is the cut point's variable.
    std::vector<int32_t> score_vars, ranges, xvars;
    // With two regressors and two cuts the score variables are first, first + 1 and first + 2, the
    // coefficient ranges are 0-1, 2-2 and 3-3, and xvars holds the two regressors followed by 0, 0
    // for the constants. Without regressors the xb equation is dropped and the cut scores still
    // start at first + 1.
    try {
        if (k > 0) {
            score_vars.push_back(first);
            ranges.push_back(0);
            ranges.push_back(k - 1);
        }
        for (int j = 1; j <= m; ++j) {
            score_vars.push_back(first + j);
            ranges.push_back(k + j - 1);
            ranges.push_back(k + j - 1);
        }
        for (int l = 0; l < k; ++l) xvars.push_back(sc->varlist[l + 1]);
        for (int j = 0; j < m; ++j) xvars.push_back(0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    rvce_design d;
    d.n_eq = static_cast<int32_t>(score_vars.size());
    d.n_xvars = static_cast<uint32_t>(n);
    d.k = n;
    d.sample_var = static_cast<uint32_t>(touse.touse_outcome_var);
    d.weight_var = ctx->weighted ? touse.touse_weight_var : 0;
    d.psu_var = cluster_var;
    // The design holds bare pointers into these local vectors, so they must not be resized or go
    // out of scope before the variance call returns.
    d.score_vars = score_vars.data();
    d.eq_ranges = ranges.data();
    d.xvars = xvars.data();
    std::vector<double> centre;
    if (const double *mean = ologit_means_of(ctx)) {
        try {
            centre.assign(static_cast<size_t>(n), 0.0);
        } catch (const std::bad_alloc &) {
            return err_report(909);
        }
        // Only the regressors have a mean to subtract; the cut point entries remain 0.
        for (int l = 0; l < k; ++l) centre[static_cast<size_t>(l)] = mean[l];
        d.centre = centre.data();
    }
    d.m = static_cast<double>(ctx->N);
    d.psu_word = 0;
    d.ctx = sc;
    d.wkind = sc->has_weight ? sc->weight_kind : 0;
    if (int rc = vce_robust_post_ml(&d, H)) return rc;
    // From the basis of the centred regressors to the raw one.
    if (const mlk_basis *basis = static_cast<const ologit_model *>(ctx->model_data)->basis)
        basis->cov_to_raw(H, n, ksettings.matsize);
    matst.matrix_class = MAT_CLASS_EST;
    const int64_t ms = ksettings.matsize;
    if (!mat_store("VCE", MAT_SYMMETRIC, H, ms, 0, n - 1, 0, n - 1)) return 9803;
    // The Wald test of the regressors (the cut points excluded), on copies:
    // the test changes its arguments.
    std::vector<double> bw(b, b + n), Vw(H, H + static_cast<size_t>(ms) * static_cast<size_t>(n));
    // Lists the zero-based positions of the cut points, closed by -1.
    std::vector<int32_t> exclude;
    for (int j = k; j < n; ++j) exclude.push_back(j);
    exclude.push_back(-1);
    int rank = 0;
    double chi2 = MISS;
    est_wald_chi2(&rank, &chi2, -1, n, exclude.data(), bw.data(), Vw.data());
    matst.matrix_class = MAT_CLASS_EST;
    if (int rc = est_post_wald(rank, chi2)) return rc;
    return interp.break_flag;
}
