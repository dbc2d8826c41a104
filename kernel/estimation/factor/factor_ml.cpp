// Maximum-likelihood factor analysis: evaluator, step control, runs,
// verification runs and tests.
#include "kernel/estimation/factor/factor_ml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/ml/nr_maximize.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_sort.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_eigen.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Fits the uniquenesses psi by Newton steps on a concentrated criterion. factor_ml_run hands
// factor_ml_lnf to nr_maximize; an evaluation that is not rejected ends in factor_ml_step_guard,
// which edits g and H so that the step derived from them respects the bounds. The calls share the
// record behind ctx->model_data, whose n_eval must be 0 when a run starts, since the first
// evaluation sets best_crit. factor_ml_protect makes runs from several starts, repeating one while
// factor_ml_run returns -1, and factor_lr_tests turns the log likelihood left in ctx into two
// tests.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr double MISSING = 0x1p1023;
constexpr double BOUND_EPS = 2e-5;

std::string num(const char *fmt, double x)
{
    char buf[DISPLAY_BUFFER_SIZE];
    return dfmt_number_into(buf, fmt, x, 0);
}

// The sweep inverse of the p x p array a (stride p) into inv.
int invert(const std::vector<double> &a, std::vector<double> *inv, int p)
{
    *inv = a;
    return p > 0 ? mat_invsym_sweep_stride(inv->data(), p, 0, p - 1, nullptr, -1) : 0;
}

// Stores v as a 1 x p matrix; the class goes into matst first because mat_store is not passed one.
// With p = 0 nothing is stored and the result is 0.
int store_row(const char *name, const double *v, int p)
{
    matst.matrix_class = MAT_CLASS_EST;
    return p > 0 && !mat_store(name, MAT_FULL, v, p, 0, 0, 0, p - 1) ? 950 : 0;
}

void note_adjusted(int m)
{
    disp_text_at(LEVEL_TEXT, "number of factors adjusted to ");
    disp_text_at(LEVEL_RESULT, std::to_string(m));
}

int print_test(double chi2, int m, int df, const char *versus)
{
    char buf[64];
    disp_text_at(LEVEL_TEXT, "Test: ");
    std::snprintf(buf, sizeof buf, "%2d", m);
    disp_text_at(LEVEL_RESULT, buf);
    std::snprintf(buf, sizeof buf, " vs. %-4s factors.  Chi2(", versus);
    disp_text_at(LEVEL_TEXT, buf);
    std::snprintf(buf, sizeof buf, "%4d", df);
    disp_text_at(LEVEL_RESULT, buf);
    disp_text_at(LEVEL_TEXT, ") = ");
    disp_text_at(LEVEL_RESULT, num("%7.2f", chi2));
    disp_text_at(LEVEL_TEXT, ", Prob > chi2 = ");
    const double prob = double_is_missing(chi2) ? MISSING : bif_chi2tail(chi2, static_cast<double>(df));
    return disp_text_at(LEVEL_RESULT, num("%7.4f", prob) + "\n");
}

}  // namespace

// The comparison is false for NaN too: 3.25 gives 1.5, while 0.8 and NaN give 0.
double sqrt_excess_one(double x) { return x > 1 ? std::sqrt(x - 1) : 0; }

int factor_ml_lnf(mlk_context *ctx, const double *psi, double *f, double *g, double *H, int)
{
    auto *md = static_cast<factor_ml_model *>(ctx->model_data);
    factor_results *st = md->st;
    const int p = st->nvars, m = st->k_f;
    const int64_t ms = ksettings.matsize;
    st->n_eval += 1;
    // A point where the criterion is not defined: twice the best value,
    // so that the maximiser halves its step, and no derivatives.
    auto reject = [&]() {
        *f = 2 * st->best_crit;
        for (int j = 0; j < p; ++j) {
            g[j] = 0;
            for (int k = 0; k < p; ++k) H[j * ms + k] = 0;
        }
        return 0;
    };
    double *s = st->work;
    for (int j = 0; j < p; ++j) {
        win_poll(winpoll.pollrate[0]);
        // The negated form also rejects a NaN.
        if (!(psi[j] >= 0 && psi[j] <= 1)) return reject();
        s[j] = std::sqrt(psi[j]);
    }
    if (interp.break_flag) return interp.break_flag;
    std::vector<double> E(static_cast<size_t>(p) * p), theta(static_cast<size_t>(p));
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) E[i * p + j] = md->R[i * p + j] / (s[i] * s[j]);
    if (int rc = mat_symeigen_stride(p, E.data(), p, theta.data())) return rc;
    double crit = 0;
    for (int k = m; k < p; ++k) {
        if (!(theta[k] > 0)) return reject();
        // A term is 0 at theta = 1 and positive elsewhere: theta = 2 adds 2 - 0.693 - 1 = 0.307.
        crit = (theta[k] - std::log(theta[k]) - 1) + crit;
    }
    // g and H below are those of the sum without this N/2; a factor common to both cancels in the
    // Newton step.
    crit = static_cast<double>(st->N) * 0.5 * crit;
    *f = crit;
    if (st->n_eval == 1 || crit < st->best_crit) st->best_crit = crit;
    md->theta = theta;
    md->W = E;
    for (int j = 0; j < p; ++j) {
        win_poll(winpoll.pollrate[0]);
        double t = 0;
        for (int k = m; k < p; ++k) t += (1 - theta[k]) * E[j * p + k] * E[j * p + k];
        // With one discarded root theta = 1.5, a squared element 0.4 and psi = 0.5 this is -0.5 *
        // 0.4 / 0.5 = -0.4: raising psi lowers the criterion.
        g[j] = t / psi[j];
    }
    // (I - Omega_m Omega_m') scaled by Psi^-1/2 on both sides, squared
    // element by element.
    for (int j = 0; j < p; ++j) {
        win_poll(winpoll.pollrate[0]);
        for (int k = 0; k < p; ++k) {
            double b = 0;
            for (int t = 0; t < m; ++t) b += E[j * p + t] * E[k * p + t];
            const double a = ((j == k ? 1.0 : 0.0) - b) / (s[j] * s[k]);
            H[j * ms + k] = a * a;
        }
    }
    if (interp.break_flag) return interp.break_flag;
    return factor_ml_step_guard(ctx, psi, g, H);
}

// Works out the step the maximiser would take, d = inverse(H) g, and changes g and H until that
// step is acceptable. A holds the Hessian to hand back and T its inverse, so both must change
// together. pass is 1 for the Newton direction, 2 once it is judged too long, and 3 after the
// switch to steepest descent, which is then accepted.
int factor_ml_step_guard(mlk_context *ctx, const double *psi, double *g, double *H)
{
    factor_results *st = static_cast<factor_ml_model *>(ctx->model_data)->st;
    const int p = st->nvars;
    const int64_t ms = ksettings.matsize;
    std::vector<double> A(static_cast<size_t>(p) * p), T, Hc, d(static_cast<size_t>(p));
    // H has row stride matsize, the working copies have stride p.
    for (int j = 0; j < p; ++j)
        for (int k = 0; k < p; ++k) A[j * p + k] = H[j * ms + k];
    if (int rc = invert(A, &T, p)) return rc;
    auto hand_back = [&]() {
        for (int j = 0; j < p; ++j)
            for (int k = 0; k < p; ++k) H[j * ms + k] = A[j * p + k];
        return interp_poll_break(winpoll.pollrate[0]);
    };
    int pass = 1;
    for (;;) {
        // The Newton direction: the maximiser moves psi to psi - d.
        for (int j = 0; j < p; ++j) {
            double t = 0;
            for (int k = 0; k < p; ++k) t += T[j * p + k] * g[k];
            d[j] = t;
        }
        Hc = A;
        bool reinvert = false;
        for (int j = 0; j < p; ++j) {
            // Only a parameter at a bound and pushed outwards is held; since the move is psi - d,
            // a positive d pushes towards 0.
            if (!((psi[j] < BOUND_EPS && d[j] > 0) || (1 - psi[j] < BOUND_EPS && d[j] < 0))) continue;
            st->boundary_hit = 1;
            // Each repeat clears at least one more positive diagonal element, so the repeats end
            // after at most p of them.
            if (Hc[j * p + j] > 0) reinvert = true;
            for (int k = 0; k < p; ++k) Hc[j * p + k] = Hc[k * p + j] = 0;
        }
        if (reinvert) {
            A = Hc;
            if (int rc = invert(A, &T, p)) return rc;
            continue;
        }
        if (pass == 1)
            for (int j = 0; j < p; ++j)
                if (std::fabs(d[j]) > 2) pass = 2;
        // The largest fraction of the step that keeps every free psi in
        // [0, 1]; a zero component sets no limit.
        double lambda = 1;
        for (int j = 0; j < p; ++j) {
            if (!(Hc[j * p + j] > 0)) continue;
            // psi = 0.2 with d = 0.5 allows 0.4 of the step; psi = 0.9 with d = -0.4 allows 0.25.
            if (d[j] > 0) lambda = std::min(lambda, psi[j] / d[j]);
            else if (d[j] < 0) lambda = std::min(lambda, -(1 - psi[j]) / d[j]);
        }
        double o = 0;
        for (int j = 0; j < p; ++j)
            if (Hc[j * p + j] > 0) o += g[j] * lambda * d[j];
        // o is the first-order decrease of the criterion over the shortened step; a Newton
        // direction must give a positive one and keep at least 1% of its length.
        if ((pass == 1 && o > 0 && lambda >= 0.01) || pass == 3) {
            if (lambda < 1)
                for (int j = 0; j < p; ++j) g[j] *= 0.99999 * lambda;
            return hand_back();
        }
        // Steepest descent with the step length of the Hessian's Rayleigh
        // quotient along g. A zero gradient has no direction: the step is 0.
        double gg = 0, gAg = 0;
        for (int j = 0; j < p; ++j) {
            gg += g[j] * g[j];
            double t = 0;
            for (int k = 0; k < p; ++k) t += A[j * p + k] * g[k];
            gAg += g[j] * t;
        }
        if (gg == 0) return hand_back();
        // For A = diag(4, 1) and g = (1, 1), c = 5 / 2 = 2.5 and the new step is g / c = (0.4,
        // 0.4).
        const double c = gAg / gg;
        std::fill(A.begin(), A.end(), 0.0);
        // Held parameters get a diagonal element again here, so the next turn of the loop tests
        // them against their bounds afresh.
        for (int j = 0; j < p; ++j) A[j * p + j] = c;
        pass = 3;
        if (int rc = invert(A, &T, p)) return rc;
    }
}

// When the number of factors was not given and exceeds 1, the run gets only 25 iterations, and
// failing to converge lowers k_f by one. With k_f = 1 the caller's limit applies, and
// non-convergence is reported but still returns 0, so callers must look at ctx->status.
int factor_ml_run(bool log, factor_results *st, mlk_context *ctx, double *psi, double *g, double *H)
{
    const bool capped = st->auto_factors && st->k_f > 1;
    const int32_t maxiter = ctx->maxiter;
    if (capped) ctx->maxiter = 25;
    // The note under the tests tells whether a uniqueness met a bound in
    // this run.
    st->boundary_hit = 0;
    st->best_crit = 0;
    const uint8_t saved_log = ctx->log;
    ctx->log = log ? 1 : 0;
    ctx->zero_ll_converged = 0;
    const int rc = nr_maximize(1, ctx, factor_ml_lnf, psi, g, H);
    // The caller's settings are put back before any return, error codes included.
    ctx->log = saved_log;
    if (capped) ctx->maxiter = maxiter;
    if (rc) return rc;
    if (capped) {
        if (ctx->status != 3) return 0;
        disp_text_at(LEVEL_TEXT, "\n");
        st->k_f -= 1;
        note_adjusted(st->k_f);
        if (log) disp_text_at(LEVEL_TEXT, "\n");
        return -1;
    }
    if (ctx->status == 3) {
        disp_text_at(LEVEL_ERROR, std::string(log ? "" : ", ") + "convergence not achieved\n");
        disp_flush();
    }
    return 0;
}

int factor_random_psi(const char *name, double *vec, int p)
{
    const bool kiss = interp.version >= 900;
    if (!kiss) sortrng_set_range(1, 4095);
    for (int j = 0; j < p; ++j) {
        // On the older generator a draw of 2 gives 0.00049 and is raised to 0.0005, while 3 gives
        // 0.00073 and stands.
        const double u = kiss ? kiss32_uniform() : static_cast<double>(sortrng_draw()) / 4096.0;
        vec[j] = std::max(u, FACTOR_ML_PSI_FLOOR);
    }
    return store_row(name, vec, p);
}

// Each start is kept in tryv because the fit works in psi. On return psi and ctx hold the last
// run, not the best one; the best start is in "Psibest".
int factor_ml_protect(factor_results *st, mlk_context *ctx, double *psi, double *g, double *H, int *differing)
{
    const int p = st->nvars;
    const bool trace = ctx->trace != 0;
    // Lower than an ordinary log likelihood, so the first converged run becomes the best and
    // counts as 1.
    double best = -MISSING;
    int count = 0;
    std::vector<double> tryv(static_cast<size_t>(p));
    for (int i = 0; i <= st->protect; ++i) {
        win_pump_pending(winpoll.pollrate[0]);
        if (interp.break_flag) return interp.break_flag;
        disp_text_at(LEVEL_TEXT, "Likelihood verification ");
        disp_text_at(LEVEL_RESULT, std::to_string(i));
        if (trace) disp_text_at(LEVEL_TEXT, "\n");
        disp_flush();
        if (i == 0) {
            matst.matrix_class = MAT_CLASS_EST;
            matrix_handle h;
            mat_lookup("Psibest", &h);
            for (int j = 0; j < p; ++j)
                tryv[j] = std::max(h.rows > 0 && j < h.cols ? mat_el(&h, 0, j) : 1.0, FACTOR_ML_PSI_FLOOR);
            if (int rc = store_row("Psitry", tryv.data(), p)) return rc;
        } else {
            if (int rc = factor_random_psi("Psitry", tryv.data(), p)) return rc;
            // Run 0 has settled the number of factors; the random runs keep it, so their maxima
            // are comparable.
            st->auto_factors = 0;
        }
        const int32_t maxiter = ctx->maxiter;
        ctx->maxiter = 1000;
        int rc;
        do {
            // A repeat after -1 starts again from the same values with one factor fewer.
            std::copy(tryv.begin(), tryv.end(), psi);
            st->n_eval = 0;
            rc = factor_ml_run(trace, st, ctx, psi, g, H);
        } while (rc == -1);
        ctx->maxiter = maxiter;
        if (rc) return rc;
        // A run without convergence neither counts nor replaces the best.
        if (ctx->status == 3) continue;
        if (!trace) {
            disp_text_at(LEVEL_TEXT, ", maximum = ");
            disp_text_at(LEVEL_RESULT, num("%9.4f", ctx->ll) + "\n");
            disp_flush();
        }
        // Differences within 1e-4 are the same maximum: -12.3, -12.3, -11.8 give a count of 2 and
        // keep the third start.
        if (ctx->ll > best + 1e-4) {
            ++count;
            if (int rc2 = store_row("Psibest", tryv.data(), p)) return rc2;
            best = ctx->ll;
        } else if (best > ctx->ll + 1e-4) {
            ++count;
        }
    }
    *differing = count;
    return 0;
}

// Both statistics and their degrees of freedom are stored even under noprint, and before Break is
// looked at. A missing log likelihood makes both statistics missing.
int factor_lr_tests(const factor_results *st, const mlk_context *ctx, bool noprint)
{
    const int p = st->nvars, m = st->k_f;
    const double N = static_cast<double>(st->N);
    const double ll = ctx->ll;
    if (!noprint) disp_text_at(LEVEL_TEXT, "\n");
    const double chi2_0 = double_is_missing(st->ll_0) || double_is_missing(ll) ? MISSING : 2 * (ll - st->ll_0);
    // The free parameters of m factors: p m loadings less the m(m-1)/2
    // that the rotation leaves undetermined, so that this test and the
    // one against more factors add up to the p(p-1)/2 of independence.
    const int df_0 = p * m - m * (m - 1) / 2;
    ret_set_scalar("chi2_0", chi2_0, RESULT_VISIBLE);
    ret_set_scalar("df_0", df_0, RESULT_VISIBLE);
    legacy_result_set(3, chi2_0);
    legacy_result_set(4, df_0);
    if (!noprint) print_test(chi2_0, m, df_0, "no");
    // Bartlett's correction of the statistic against the saturated model.
    const double chi2_1 =
        double_is_missing(ll) ? MISSING : -2 * ll * (N - (2.0 * p + 5) / 6 - 2.0 * m / 3) / N;
    // For p = 6 and m = 2 this is (16 - 8) / 2 = 4, and with df_0 = 11 the sum is 15. For p = 4
    // and m = 2 it is -1, which brings the note below.
    const int df_1 = ((p - m) * (p - m) - p - m) / 2;
    ret_set_scalar("chi2_1", chi2_1, RESULT_VISIBLE);
    ret_set_scalar("df_1", df_1, RESULT_VISIBLE);
    legacy_result_set(5, chi2_1);
    legacy_result_set(6, df_1);
    if (!noprint) {
        print_test(chi2_1, m, df_1, "more");
        if (df_1 <= 0 || st->boundary_hit) disp_text_at(LEVEL_TEXT, "note: Above tests may not apply, see manual.\n");
    }
    win_pump_pending(winpoll.pollrate[0]);
    return interp.break_flag;
}
