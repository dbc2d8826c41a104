// The Newton-Raphson maximiser and its iteration log; see nr_maximize.h.
#include "kernel/estimation/ml/nr_maximize.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/estimation/ml/ml_basis.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr int HALVINGS_MAX = 50;

// A criterion that cannot be computed is ".".
double clamp(double f) { return std::isfinite(f) && f < MISS ? f : MISS; }

// H becomes its inverse over rows and columns 0..k-1: by the sweep, which
// drops directions whose pivot is not positive, or by the ridged inverse.
int invert(double *H, int32_t k, uint8_t gen_inverse)
{
    if (k <= 0) return 0;
    if (gen_inverse) {
        const int32_t none[1] = {-1};
        return mat_invsym_sweep(H, 0, k - 1, none, -1);
    }
    return mat_invsym_tmp(H, k - 1);
}

// g' Hinv g: each row sum started from 0.0, then times g_l and added.
double scaled_gradient(const double *H, const double *g, int32_t k, int64_t ms)
{
    double q = 0.0;
    for (int32_t l = 0; l < k; ++l) {
        double d = 0.0;
        for (int32_t j = 0; j < k; ++j) d += H[l * ms + j] * g[j];
        q += d * g[l];
    }
    return q;
}

// Both evaluator forms behind one call.
struct evaluator {
    mlk_evaluator plain = nullptr;
    mlk_evaluator_ex ex = nullptr;
    int64_t aux_n = 0;
    void *aux_p = nullptr;
    int operator()(mlk_context *ctx, const double *b, double *f, double *g, double *H) const
    {
        return plain ? plain(ctx, b, f, g, H, 1) : ex(ctx, b, f, g, H, 1, aux_n, aux_p);
    }
};

// The directions the sweep dropped from Hinv (row and column zero) in which
// the Hessian H of f, kept in Hc (row stride k), curves downward: the
// diagonal of H less what the kept directions explain of it (the Schur
// complement's diagonal, H_ll - H_l. Hinv H_.l) is negative beyond the
// sweep's relative tolerance. For each such direction scale[l] is 1 / c_l,
// the gradient step's factor, c_l the larger size of H_ll and of that
// complement; every other direction has 0. A direction whose row of H is
// zero (not in the likelihood, or held by the estimator) and one that is
// only singular are left dropped. True when any direction curves downward.
bool downward_directions(const double *Hc, const double *Hinv, int32_t k, int64_t ms, double *scale)
{
    bool any = false;
    for (int32_t l = 0; l < k; ++l) {
        scale[l] = 0.0;
        bool dropped = true, in_model = false;
        for (int32_t j = 0; j < k; ++j) {
            if (Hinv[l * ms + j] != 0.0) dropped = false;
            if (Hc[static_cast<int64_t>(l) * k + j] != 0.0) in_model = true;
        }
        if (!dropped || !in_model) continue;
        const double h = Hc[static_cast<int64_t>(l) * k + l];
        double explained = 0.0;
        for (int32_t i = 0; i < k; ++i) {
            double row = 0.0;
            for (int32_t j = 0; j < k; ++j) row += Hinv[i * ms + j] * Hc[static_cast<int64_t>(j) * k + l];
            explained += Hc[static_cast<int64_t>(l) * k + i] * row;
        }
        const double s = h - explained;
        const double tol = sweep_cfg.reltol * (std::fabs(h) + std::fabs(explained));
        if (!(h < 0.0) && !(s < -tol)) continue;
        const double c = std::fmax(std::fabs(h), std::fabs(s));
        if (!(c > 0.0) || !std::isfinite(c)) continue;
        scale[l] = 1.0 / c;
        any = true;
    }
    return any;
}

// Inverts H (see invert) and, for the sweep, finds the directions it
// dropped where H curves downward (downward_directions), from the copy Hc
// of H taken first. 0 or the inversion's code.
int invert_and_classify(double *H, int32_t k, uint8_t gen_inverse, int64_t ms, double *Hc, double *scale,
                        uint8_t *not_concave)
{
    *not_concave = 0;
    if (gen_inverse)
        for (int32_t i = 0; i < k; ++i)
            for (int32_t j = 0; j < k; ++j) Hc[static_cast<int64_t>(i) * k + j] = H[i * ms + j];
    if (int rc = invert(H, k, gen_inverse)) return rc;
    if (gen_inverse) *not_concave = downward_directions(Hc, H, k, ms, scale) ? 1 : 0;
    else
        for (int32_t l = 0; l < k; ++l) scale[l] = 0.0;
    return 0;
}

// The flat-region failure: the criterion cannot be computed.
int flat_region()
{
    interp.output_level = 3;
    disp_set_style();
    disp_text("flat region resulting in a missing likelihood\n");
    if (interp.output_level >= interp.quiet_level) disp_flush();
    return 430;
}

// The coefficients the log shows: with a centred basis they are mapped to
// raw coordinates first (into a vector of k doubles). The coefficient test
// is made in the basis itself, where a covariate's level does not enter
// the constant, so that where the covariates lie does not decide when the
// iteration stops.
struct raw_view {
    const mlk_basis *basis;
    double *b_raw;
    const double *coefs(const double *b, int32_t k) const
    {
        if (!basis || !basis->centred()) return b;
        basis->to_raw(b, b_raw, k);
        return b_raw;
    }
};

// The loop of both entries; d and b_old are the work vectors, Hc (k x k)
// and scale (k) the work of the concavity test.
int nr_iterate_any(uint8_t gen_inverse, mlk_context *ctx, const evaluator &ev, double *b, double *g, double *H,
                   double *d, double *b_old, double *Hc, double *scale, const raw_view &raw)
{
    const int64_t ms = ksettings.matsize;
    nr_iter_state st{};
    st.tolerance = ctx->tolerance;
    st.ltolerance = ctx->ltolerance;
    st.nrtolerance = ctx->nrtolerance;
    st.k = ctx->k;
    st.maxiter = ctx->maxiter;
    st.trace = ctx->trace;
    st.gen_inverse = gen_inverse;
    st.zero_ll_converged = ctx->zero_ll_converged;
    st.iteration = 0;
    st.status = st.maxiter < 1 ? 3 : 0;
    const int32_t k = st.k;
    sweep_cfg.ridge = 0;

    double f = 0.0;
    if (int rc = ev(ctx, b, &f, g, H)) return rc;
    f = clamp(f);
    // No step can be chosen from a point where the criterion is missing.
    if (!(f < MISS)) return flat_region();
    if (int rc = invert_and_classify(H, k, gen_inverse, ms, Hc, scale, &st.not_concave)) return rc;
    if (ctx->log)
        if (int rc = nr_log_iteration(ctx, &st, f, raw.coefs(b, k))) return rc;

    while (st.status == 0) {
        ++st.iteration;
        const double f_old = f;
        st.halvings = 0;
        double q = 0.0;
        for (int32_t l = 0; l < k; ++l) {
            double dl = 0.0;
            for (int32_t j = 0; j < k; ++j) dl += H[l * ms + j] * g[j];
            if (scale[l] != 0.0) {
                // A direction where H curves downward: a gradient step, no
                // longer than 1 + |b_l|, which the halvings below shorten
                // until f falls.
                dl = g[l] * scale[l];
                const double cap = 1.0 + std::fabs(b[l]);
                if (std::fabs(dl) > cap) dl = std::copysign(cap, dl);
            }
            b_old[l] = b[l];
            d[l] = dl;
            b[l] -= dl;
            q += dl * g[l];
        }
        if (!st.not_concave && nr_coef_converged(d, 1.0, b, k, st.tolerance)) {
            st.status = 1;
            // The estimates are then one step beyond the last evaluated
            // point; the iteration counts but is not logged.
            if (st.nrtolerance < 0 || q <= st.nrtolerance) break;
        }
        if (int rc = ev(ctx, b, &f, g, H)) return rc;
        f = clamp(f);
        if (f - f_old > std::fabs(f_old) * 1e-12) {
            // d keeps the full step while it is halved.
            for (;;) {
                ++st.halvings;
                if (st.halvings > HALVINGS_MAX) return 430;
                const double lambda = std::ldexp(1.0, -st.halvings);
                for (int32_t l = 0; l < k; ++l) b[l] = b_old[l] - lambda * d[l];
                if (int rc = ev(ctx, b, &f, g, H)) return rc;
                f = clamp(f);
                st.status = nr_coef_converged(d, lambda, b, k, st.tolerance) ? 1 : 0;
                if (f - f_old <= std::fabs(f_old) * 1e-12 || st.status == 1) break;
            }
            for (int32_t l = 0; l < k; ++l) d[l] = b[l] - b_old[l];
        }
        if (!(f < MISS)) return flat_region();
        if (st.zero_ll_converged && f == 0.0) st.status = 2;
        else if (f <= f_old && f_old - f <= std::fabs(f_old) * st.ltolerance) st.status = 2;
        else if (st.iteration >= st.maxiter) st.status = 3;
        else if (st.halvings == HALVINGS_MAX) st.status = 2;
        else st.status = nr_coef_converged(d, 1.0, b, k, st.tolerance) ? 1 : 0;
        if (int rc = invert_and_classify(H, k, gen_inverse, ms, Hc, scale, &st.not_concave)) return rc;
        // Where H curves downward the point is no maximum, however little
        // the last step moved.
        if ((st.status == 1 || st.status == 2) && st.not_concave) st.status = 0;
        if ((st.status == 1 || st.status == 2) && st.nrtolerance >= 0 &&
            scaled_gradient(H, g, k, ms) > st.nrtolerance)
            st.status = 0;
        // A criterion that stopped changing no longer ends the loop once
        // convergence is refused: the iteration limit still does.
        if (st.status == 0 && st.iteration >= st.maxiter) st.status = 3;
        if (ctx->log)
            if (int rc = nr_log_iteration(ctx, &st, f, raw.coefs(b, k))) return rc;
    }
    if (sweep_cfg.ridge && !gen_inverse) {
        st.status = 4;
        for (int32_t l = 0; l < k; ++l) H[l * ms + l] = 0.0;
    }
    ctx->iterations = st.iteration;
    ctx->status = static_cast<uint8_t>(st.status);
    ctx->ll = f < MISS ? -f : MISS;
    return interp_poll_break(winpoll.pollrate[0]);
}

int nr_run(uint8_t gen_inverse, mlk_context *ctx, const evaluator &ev, double *b, double *g, double *H,
           const mlk_basis *basis)
{
    // The work vectors and H are matsize long: a larger k cannot be held.
    if (ctx->k > ksettings.matsize || ctx->k < 0) return err_report(908);
    const size_t bytes = ksettings.matsize > 0 ? static_cast<size_t>(ksettings.matsize) * sizeof(double) : 1;
    const size_t k = static_cast<size_t>(ctx->k);
    double *d = static_cast<double *>(mem_alloc(bytes));
    double *b_old = static_cast<double *>(mem_alloc(bytes));
    // The copy of H and the gradient-step factors of the concavity test.
    // ... and the raw coefficients of a centred basis.
    double *work = static_cast<double *>(mem_alloc((k * k + 2 * k + 1) * sizeof(double)));
    int rc;
    if (!d || !b_old || !work) {
        rc = err_report(909);
    } else {
        const raw_view raw{basis, work + k * k + k};
        rc = nr_iterate_any(gen_inverse, ctx, ev, b, g, H, d, b_old, work + k, work, raw);
    }
    mem_free(d);
    mem_free(b_old);
    mem_free(work);
    return rc;
}

}  // namespace

bool nr_coef_converged(const double *s, double c, const double *b, int32_t k, double tol)
{
    for (int32_t i = 0; i < k; ++i)
        if (!(std::fabs(c * s[i]) / (std::fabs(b[i]) + 0.001) <= tol)) return false;
    return true;
}

int nr_log_iteration(const mlk_context *ctx, const nr_iter_state *st, double f, const double *b)
{
    char label[32];
    std::snprintf(label, sizeof label, "Iteration %d:", st->iteration);
    interp.output_level = 1;
    disp_set_style();
    disp_text(label);
    const int pad = 15 - static_cast<int>(std::strlen(label));
    disp_text_mode(std::string(pad < 1 ? 1 : static_cast<size_t>(pad), ' ').c_str(), 1);
    disp_text((std::string(ctx->crittype) + " = ").c_str());
    interp.output_level = 0;
    disp_set_style();
    disp_text(dfmt_number("%10.0g", f < MISS ? -f : MISS, 0));
    if (st->not_concave || st->halvings >= 6) {
        interp.output_level = 1;
        disp_set_style();
        disp_text(st->not_concave ? "  (not concave)" : "  (backed up)");
    }
    disp_text_mode("\n", 1);
    if (st->trace) {
        for (int32_t i = 0; i < st->k; ++i) {
            std::string cell = i % 5 == 0 ? std::string(12, ' ') : std::string(2, ' ');
            cell += dfmt_number("%9.0g", b[i], 0);
            disp_text_mode(cell.c_str(), 2);
            if (i % 5 == 4) disp_text_mode("\n", 1);
        }
        win_poll(winpoll.pollrate[0]);
        if (disp_text_mode("\n", 1)) return interp.break_flag;
    }
    if (interp.output_level >= interp.quiet_level) disp_flush();
    return 0;
}

int nr_maximize(uint8_t gen_inverse, mlk_context *ctx, mlk_evaluator ev, double *b, double *g, double *H,
                const mlk_basis *basis)
{
    evaluator e;
    e.plain = ev;
    return nr_run(gen_inverse, ctx, e, b, g, H, basis);
}

int nr_maximize_ex(uint8_t gen_inverse, mlk_context *ctx, mlk_evaluator_ex ev, double *b, double *g, double *H,
                   int64_t aux_n, void *aux_p, const mlk_basis *basis)
{
    evaluator e;
    e.ex = ev;
    e.aux_n = aux_n;
    e.aux_p = aux_p;
    return nr_run(gen_inverse, ctx, e, b, g, H, basis);
}
