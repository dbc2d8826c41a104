// The censored-normal likelihood, its limits check and the starting-value
// search of the constant-only model.
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/tobit/tobit.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Computes minus the weighted log likelihood of a normal model with censored observations, so
// smaller f is better, together with its gradient and Hessian on request. The parameter vector
// holds the slopes, then the constant if there is one, then sigma last. tobit_lnf cuts the sample
// into chunks, obs_step adds each observation to the slot of its chunk, and the slots are summed
// at the end. tobit_limits_check has to settle the limits first, because the censoring test
// compares outcomes with them directly. The search functions then improve starting values by
// calling tobit_lnf without derivatives.
constexpr double MISSING = 0x1p1023;
constexpr double LN_2PI = 1.8378770664093454836;

// One thread's partial sums.
struct tobit_slot {
    double f = 0;
    std::vector<double> g, H;  // k and k x k (upper triangle)
    std::vector<double> x;     // the regressor row
    int rc = 0;
};

struct lnf_job {
    const tobit_model *m;
    const double *b;
    int k;
    bool deriv;
    std::vector<tobit_slot> *slots;
};

// Adds observation obs's term to the slot. 0 always.
void obs_step(const tobit_model &m, const double *b, int k, bool deriv, int64_t obs, tobit_slot &s)
{
    const tobit_limits *lim = m.lim;
    const int p = m.p;
    double *x = s.x.data();
    double xb = 0;
    for (int j = 0; j < p; ++j) {
        // With means set, the regressors are centred here, so the constant in b belongs to the
        // centred model and not to the raw one.
        x[j] = syn_value(m.sc, m.cols[static_cast<size_t>(j)], obs) - (m.mean ? m.mean[j] : 0.0);
        xb += b[j] * x[j];
    }
    if (m.cons) {
        // The constant becomes one more regressor equal to 1, which lets the derivative loops
        // treat it like a slope.
        x[p] = 1;
        xb += b[p];
    }
    if (m.offset_var) xb += expr_cell_number(m.offset_var, obs);
    const int nx = p + (m.cons ? 1 : 0);
    const double sigma = b[k - 1];
    double w = m.weight_var ? expr_cell_number(m.weight_var, obs) : 1;
    double sig = sigma, u = w, a = 1;
    // Analytic weights scale the standard deviation instead of multiplying the term. With sigma 2
    // and w 4, sig is 1, u is 1 and a is 0.5; a is the derivative of sig with respect to sigma and
    // enters each sigma derivative below.
    if (m.aweights) {
        sig = sigma / std::sqrt(w);
        u = 1;
        a = 1 / std::sqrt(w);
    }
    double y = expr_cell_number(m.dep, obs);
    const int kind = tobit_censor_kind(y, lim, obs);
    // A censored outcome is moved to the common limit: with ll 0, y = -3 is evaluated at 0. With a
    // censoring variable, y itself is the censoring point and stays.
    if (!lim->censor_var) {
        if (kind == TOBIT_LEFT) y = lim->ll;
        else if (kind == TOBIT_RIGHT) y = lim->ul;
    }
    const double z = (y - xb) / sig;
    double lnf, V, S;
    const bool unc = kind == TOBIT_UNCENSORED;
    if (unc) {
        lnf = -0.5 * (z * z + LN_2PI) - std::log(sig);
        // V and S are the first and second derivatives of minus lnf with respect to xb / sig, in
        // all three branches. The sums below need no further case split except for the log(sig)
        // term.
        V = -z;
        S = 1;
    } else {
        const bool left = kind == TOBIT_LEFT;
        // Here the censoring probability is within about 1e-9 of 1, so its log and derivatives are
        // taken as 0 and the observation adds nothing.
        if (left ? z > 6 : z < -6) return;
        // Far in the tail the density and the probability both head for underflow, so their ratio
        // comes from the asymptotic series instead. For z = -20 lam is about 20.05, and log P
        // follows as the log density minus log(lam).
        if (left ? z < -10 : z > 10) {
            const double z2 = z * z, z4 = z2 * z2;
            const double lam = std::fabs(z) / (1 - 1 / z2 + 3 / z4 - 15 / (z4 * z2) + 105 / (z4 * z4));
            lnf = -0.5 * (z2 + LN_2PI) - std::log(lam);
            V = z < 0 ? lam : -lam;
            S = lam * (lam - std::fabs(z));
        } else {
            const double phi = std::exp(-z * z / 2) / 2.5066282746310007;
            const double P = left ? normal_cdf(z) : normal_cdf(-z);
            lnf = std::log(P);
            V = left ? phi / P : -phi / P;
            S = V * (V + z);
        }
    }
    s.f -= u * lnf;
    if (!deriv) return;
    double *g = s.g.data(), *H = s.H.data();
    const double is = 1 / sig, is2 = is * is;
    for (int j = 0; j < nx; ++j) {
        g[j] += u * V * x[j] * is;
        const double sj = u * S * x[j] * is2;
        for (int l = j; l < nx; ++l) H[j * k + l] += sj * x[l];
        // The last column holds the cross derivative with sigma. Rows are k wide here, unlike the
        // matsize-wide rows of the caller's H.
        H[j * k + k - 1] -= u * a * (V - S * z) * x[j] * is2;
    }
    // The extra 1 / sig is the derivative of log(sig), which appears in the density of an
    // uncensored observation but not in a censoring probability.
    g[k - 1] -= u * a * (-V * z * is - (unc ? is : 0));
    H[(k - 1) * k + k - 1] -= u * a * a * ((V - S * z) * z * is + V * z * is + (unc ? is : 0)) * is;
}

void lnf_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    lnf_job *job = static_cast<lnf_job *>(data);
    tobit_slot &s = (*job->slots)[static_cast<size_t>(piece)];
    for (int64_t i = lo; i < hi; ++i) {
        // Only the first piece polls for a break; the others notice it through the shared flag.
        if (piece == 0) win_poll(winpoll.pollrate[0]);
        if (interp.break_flag) {
            s.rc = 1;
            return;
        }
        obs_step(*job->m, job->b, job->k, job->deriv, job->m->sample[static_cast<size_t>(i)], s);
    }
}

}  // namespace

// A censoring variable decides by its sign alone, and y and the limits are then ignored. Otherwise
// the limits are inclusive, and the left one wins if y meets both.
int tobit_censor_kind(double y, const tobit_limits *lim, int64_t obs)
{
    if (lim->censor_var) {
        const double c = expr_cell_number(lim->censor_var, obs);
        if (double_is_missing(c)) return TOBIT_RIGHT;
        return c < 0 ? TOBIT_LEFT : c > 0 ? TOBIT_RIGHT : TOBIT_UNCENSORED;
    }
    if (lim->ll_given && y <= lim->ll) return TOBIT_LEFT;
    if (lim->ul_given && y >= lim->ul) return TOBIT_RIGHT;
    return TOBIT_UNCENSORED;
}

int tobit_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv)
{
    const tobit_model &m = *static_cast<const tobit_model *>(ctx->model_data);
    const int k = ctx->k;
    const int64_t ms = setting_matsize();
    *f = 0;
    if (deriv) {
        std::fill(g, g + k, 0.0);
        for (int i = 0; i < k; ++i) std::fill(H + i * ms, H + i * ms + k, 0.0);
    }
    // The negated test also catches NaN. Returning 0 with a missing f marks the point as unusable
    // without stopping the caller, and the searches below reject such a step.
    if (!(b[k - 1] > 0) || double_is_missing(b[k - 1])) {
        *f = MISSING;
        return 0;
    }
    const int64_t n = static_cast<int64_t>(m.sample.size());
    int32_t T = m.threads;
    if (T <= 0 || T > par_processors()) return err_report(503);
    int64_t chunk = T > 1 ? m.chunk : n;
    if (chunk < 1) chunk = 1;
    // Rounds up: 10 observations in chunks of 4 give 3 pieces. An empty sample still gets one
    // slot, so the sums come out as 0.
    const int32_t pieces = n > 0 ? static_cast<int32_t>((n + chunk - 1) / chunk) : 1;
    // Each chunk has its own slot, so pieces running at the same time never write to the same
    // sums.
    std::vector<tobit_slot> slots(static_cast<size_t>(pieces));
    for (tobit_slot &s : slots) {
        s.x.assign(static_cast<size_t>(k), 0.0);
        if (deriv) {
            s.g.assign(static_cast<size_t>(k), 0.0);
            s.H.assign(static_cast<size_t>(k) * k, 0.0);
        }
    }
    lnf_job job{&m, b, k, deriv != 0, &slots};
    if (T > 1) par_for_chunks(n, chunk, T, lnf_piece, &job);
    else lnf_piece(0, n, 0, &job);
    // Partial sums in thread order: the same f, g and H at every run.
    for (const tobit_slot &s : slots)
        if (s.rc) return s.rc;
    // A break can arrive without any slot recording it, so the flag is tested again before the
    // sums are used.
    if (interp.break_flag) return 1;
    double total = 0;
    for (const tobit_slot &s : slots) total += s.f;
    *f = total;
    if (!deriv) return 0;
    for (const tobit_slot &s : slots)
        for (int i = 0; i < k; ++i) {
            g[i] += s.g[i];
            for (int j = i; j < k; ++j) H[i * ms + j] += s.H[i * k + j];
        }
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < i; ++j) H[i * ms + j] = H[j * ms + i];
    return 0;
}

namespace {

struct minmax_job {
    const tobit_model *m;
    std::vector<double> *lo, *hi;
    std::vector<int64_t> *unc;
    bool count;
};

// Serves two passes, extremes first and then the count of uncensored outcomes. The counting pass
// overwrites lo and hi with their seeds, so the extremes have to be read before it runs.
void minmax_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    minmax_job *job = static_cast<minmax_job *>(data);
    const tobit_model &m = *job->m;
    double mn = MISSING, mx = -MISSING;
    int64_t unc = 0;
    for (int64_t i = lo; i < hi; ++i) {
        if (piece == 0) win_poll(winpoll.pollrate[0]);
        if (interp.break_flag) break;
        const int64_t obs = m.sample[static_cast<size_t>(i)];
        const double y = expr_cell_number(m.dep, obs);
        if (job->count) {
            if (tobit_censor_kind(y, m.lim, obs) == TOBIT_UNCENSORED) ++unc;
            continue;
        }
        if (y < mn) mn = y;
        if (y > mx) mx = y;
    }
    (*job->lo)[static_cast<size_t>(piece)] = mn;
    (*job->hi)[static_cast<size_t>(piece)] = mx;
    (*job->unc)[static_cast<size_t>(piece)] = unc;
}

}  // namespace

// The counting pass reads the limits through m->lim, so lim has to be that same object for the
// filled-in values to be seen.
int tobit_limits_check(tobit_model *m, tobit_limits *lim)
{
    const int64_t n = static_cast<int64_t>(m->sample.size());
    const int32_t T = m->threads;
    if (T <= 0 || T > par_processors()) return err_report(503);
    int64_t chunk = T > 1 ? m->chunk : n;
    if (chunk < 1) chunk = 1;
    const size_t pieces = n > 0 ? static_cast<size_t>((n + chunk - 1) / chunk) : 1;
    std::vector<double> lo(pieces, MISSING), hi(pieces, -MISSING);
    std::vector<int64_t> unc(pieces, 0);
    minmax_job job{m, &lo, &hi, &unc, false};
    auto run = [&]() {
        if (T > 1) par_for_chunks(n, chunk, T, minmax_piece, &job);
        else minmax_piece(0, n, 0, &job);
    };
    if (!lim->censor_var) {
        run();
        if (interp.break_flag) return 1;
        double mn = MISSING, mx = -MISSING;
        for (size_t t = 0; t < pieces; ++t) {
            if (lo[t] < mn) mn = lo[t];
            if (hi[t] > mx) mx = hi[t];
        }
        // A limit that was given but is missing takes the extreme of the data. For outcomes 0, 3
        // and 7 ll becomes 0, and the inclusive test then makes the 0 left-censored.
        if (lim->ll_given && double_is_missing(lim->ll)) lim->ll = mn;
        if (lim->ul_given && double_is_missing(lim->ul)) lim->ul = mx;
    }
    job.count = true;
    run();
    if (interp.break_flag) return 1;
    int64_t total = 0;
    for (int64_t c : unc) total += c;
    if (total == 0) {
        disp_text_at(1, "no uncensored observations\n");
        return 2000;
    }
    return 0;
}

// Expects f0 to be the value at the current b. Starting from b[0] = 4 it tries 6, then 10, then 18
// while f falls, and keeps the last improvement. It looks downwards only if the first upward step
// fails, and a zero start has no step size and is left alone.
int tobit_search_cons(mlk_context *ctx, double *b, double *f0, double *g, double *H)
{
    const double h = std::fabs(b[0]) / 2;
    if (h == 0) return 0;
    for (double dir : {1.0, -1.0}) {
        double step = h, best = b[0];
        bool moved = false;
        for (;;) {
            double f = 0;
            const double keep = b[0];
            b[0] = best + dir * step;
            if (tobit_lnf(ctx, b, &f, g, H, 0) || interp.break_flag) {
                b[0] = moved ? best : keep;
                return 0;
            }
            if (f < *f0 && !double_is_missing(f)) {
                *f0 = f;
                best = b[0];
                moved = true;
                step *= 2;
                continue;
            }
            b[0] = best;
            break;
        }
        if (moved) return 0;
    }
    return 0;
}

// The constant is searched again after sigma because its best value can shift with sigma. f0
// carries the best value through all stages, so no accepted step makes f worse.
int tobit_start_search(mlk_context *ctx, double *b, double *g, double *H)
{
    const int k = ctx->k;
    double f0 = 0;
    if (tobit_lnf(ctx, b, &f0, g, H, 0) || interp.break_flag) return 0;
    tobit_search_cons(ctx, b, &f0, g, H);
    // Sigma: doubled while f decreases; when the first doubling does not
    // help, halved instead while f decreases.
    double &s = b[k - 1];
    bool first = true, halving = false;
    for (;;) {
        const double keep = s;
        s = halving ? keep / 2 : keep * 2;
        double f = 0;
        if (tobit_lnf(ctx, b, &f, g, H, 0) || interp.break_flag) {
            s = keep;
            return 0;
        }
        if (f < f0 && !double_is_missing(f)) {
            f0 = f;
            first = false;
            continue;
        }
        s = keep;
        // Reached with first still set only when no doubling helped. From sigma 8, a failed 16
        // leads to 4, then 2, until f stops falling; one successful doubling rules halving out.
        if (first && !halving) {
            halving = true;
            first = false;
            continue;
        }
        break;
    }
    tobit_search_cons(ctx, b, &f0, g, H);
    return 0;
}
