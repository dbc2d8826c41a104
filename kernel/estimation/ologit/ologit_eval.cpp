// The likelihood evaluators of the ordered models; see ologit.h.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/ml_threads.h"
#include "kernel/estimation/ologit/ologit.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

// Sums minus the log likelihood, its gradient and its Hessian over the sample for both ordered
// models. The serial pass walks the observation range and the parallel pass walks a list in
// chunks, but both check the cut points, open a cell plan, and send each observation through
// fetch, category_of and obs_terms. The model is a template argument, chosen once per call and not
// per observation. Regressors are read less their means when the fit has a centred basis, so the
// parameters passed in must belong to that same basis. MISS and anything above it stand for a
// missing criterion.
constexpr double MISS = 0x1p1023;
constexpr double SQRT_2PI = 2.5066282746310007;
// exp(709) is about 8.2e307 and still a finite double, while exp(710) overflows.
constexpr double EXP_MAX = 709;
constexpr double DETERMINED_P = 0.999999;

// The standard normal density; its exponential underflows to 0.
inline double phi(double z)
{
    // The exponent passes -709 once z is beyond about 37.66 in size: z = 37 gives -684.5 and is
    // computed, z = 38 gives -722 and yields 0.
    const double a = -z * z / 2;
    return (a < -EXP_MAX ? 0.0 : std::exp(a)) / SQRT_2PI;
}

// The logistic distribution function; 0 where exp(-z) would overflow.
inline double logistic(double z) { return -z > EXP_MAX ? 0.0 : 1 / (1 + (-z < -EXP_MAX ? 0.0 : std::exp(-z))); }

// The position (1 .. K) of value y: exact equality with one of the K - 1
// smallest values, else the last.
inline int category_of(const ologit_cat_table *tab, double y)
{
    // With values 1, 3 and 7, y = 3 gives 2, and y = 7 gives 3 without being compared. A value
    // that is not in the table would also come out as K, so y has to be from the tabulated sample.
    const int K = tab->count;
    for (int j = 0; j < K - 1; ++j)
        if (tab->value[j] == y) return j + 1;
    return K;
}

// H[r][c] += v in the upper triangle (r <= c).
inline void hadd(double *H, int64_t hs, int r, int c, double v) { H[r * hs + c] += v; }

// Adds one observation with outcome position j. Each branch sets P, the probability of the value,
// and adds the terms that involve cut points; it leaves R as the derivative of ln P by xb and S as
// minus the second derivative, from which the shared tail forms the slope terms. A cut point
// enters as xb - cut, so its derivatives have the opposite sign to those of xb. With K = 2 the
// first two branches both use the single cut point.
template <bool PROBIT>
inline void obs_terms(int k, int K, int j, const double *x, double xb, double w, const double *b, double *lnf,
                      double *g, double *H, int64_t hs, int deriv, int64_t *determined)
{
    // Once the sum is missing it must stay so; a later subtraction of a log could otherwise bring
    // it below MISS.
    if (*lnf >= MISS) return;
    const double *kappa = b + k;  // kappa[j - 1] is the j-th cut point
    double P, R = 0, S = 0;
    if (j == 1) {
        const double z = xb - kappa[0];
        if constexpr (PROBIT) {
            P = normal_cdf(-z);
            // Written as a negation so that a NaN probability also ends as missing.
            if (!(P > 0)) {
                *lnf = MISS;
                return;
            }
            R = -phi(z) / P;
            S = (z + R) * R;
        } else {
            // exp(z) above its range: P is below the smallest double.
            if (z > EXP_MAX) {
                *lnf = MISS;
                return;
            }
            const double e = z < -EXP_MAX ? 0.0 : std::exp(z);
            // At z = 0, e is 1, so P = 0.5, R = -0.5 and S = 0.25. R equals -(1 - P) and S equals
            // P(1 - P).
            P = 1 / (1 + e);
            R = -P * e;
            S = -P * R;
        }
        if (deriv) {
            const int c = k;
            g[c] += w * R;
            hadd(H, hs, c, c, w * S);
            // The cut points follow the slopes in the vector, so l < c holds and the entry falls
            // in the upper triangle.
            for (int l = 0; l < k; ++l) hadd(H, hs, l, c, -w * S * x[l]);
        }
    } else if (j == K) {
        const double z = xb - kappa[K - 2];
        if constexpr (PROBIT) {
            P = normal_cdf(z);
            if (!(P > 0)) {
                *lnf = MISS;
                return;
            }
            R = phi(z) / P;
            S = (z + R) * R;
        } else {
            if (-z > EXP_MAX) {
                *lnf = MISS;
                return;
            }
            const double t = -z < -EXP_MAX ? 0.0 : std::exp(-z);
            // The mirror image of the lowest value: P = 1/(1 + exp(-z)), R = 1 - P and S = P(1 -
            // P).
            P = 1 / (1 + t);
            R = t * P;
            S = P * R;
        }
        if (deriv) {
            const int c = k + K - 2;
            g[c] += w * R;
            hadd(H, hs, c, c, w * S);
            for (int l = 0; l < k; ++l) hadd(H, hs, l, c, -w * S * x[l]);
        }
    } else {
        // a belongs to the lower cut point and c to the upper one. Increasing cut points make a >
        // c, so F(a) - F(c) is positive apart from rounding.
        const double a = xb - kappa[j - 2], c = xb - kappa[j - 1];
        double Ka, Oa, Pc;
        if constexpr (PROBIT) {
            P = normal_cdf(a) - normal_cdf(c);
            if (!(P > 0)) {
                *lnf = MISS;
                return;
            }
            Ka = phi(a) / P;
            R = -phi(c) / P;
            Pc = (R + c) * R;
            Oa = (Ka + a) * Ka;
        } else {
            const double La = logistic(a), Lc = logistic(c);
            P = La - Lc;
            if (!(P > 0)) {
                *lnf = MISS;
                return;
            }
            // Ka and R are the derivatives of ln P through a and through c; Oa and Pc are the
            // matching second derivatives of -ln P, and R * Ka is the mixed one. With xb = 0 and
            // cuts -1 and 1 in the logit, P = 0.462, Ka = 0.4255 and R = -0.4255.
            Ka = (1 - La) * La / P;
            R = (Lc - 1) * Lc / P;
            Pc = (2 * Lc - 1) * R + R * R;
            Oa = (2 * La - 1) * Ka + Ka * Ka;
        }
        if (deriv) {
            const int c0 = k + j - 2, c1 = k + j - 1;
            g[c0] += w * Ka;
            g[c1] += w * R;
            hadd(H, hs, c0, c0, w * Oa);
            hadd(H, hs, c1, c1, w * Pc);
            hadd(H, hs, c0, c1, w * R * Ka);
            // xb moves a and c together, so a slope's cross term with one cut point is minus the
            // sum of that cut's own second derivative and the mixed one, times x.
            const double h0 = -w * (R * Ka + Oa), h1 = -w * (R * Ka + Pc);
            for (int l = 0; l < k; ++l) {
                hadd(H, hs, l, c0, h0 * x[l]);
                hadd(H, hs, l, c1, h1 * x[l]);
            }
        }
        // These two lines must come after the cut point terms, which need R as the part from c
        // alone. In the example above R becomes 0 and S about 0.393.
        S = 2 * Ka * R + Pc + Oa;
        R += Ka;
    }
    // The count goes up by one per observation whatever its weight.
    if (P > DETERMINED_P) ++*determined;
    *lnf -= w * std::log(P);
    // Without derivatives g and H may be null, as in the parallel pass, so the function must leave
    // before touching them.
    if (!deriv) return;
    for (int l = 0; l < k; ++l) {
        const double xl = x[l];
        g[l] -= w * R * xl;
        const double hx = w * S * xl;
        double *row = H + l * hs;
        for (int l2 = l; l2 < k; ++l2) row[l2] += hx * x[l2];
    }
}

// Cut points strictly increasing.
bool cuts_ordered(const mlk_context *ctx, const double *b)
{
    // The negated test also rejects equal cut points and NaN. A single cut point passes.
    for (int j = ctx->k_x; j + 1 < ctx->k; ++j)
        if (!(b[j] < b[j + 1])) return false;
    return true;
}

// The cells an evaluation reads, found once for the pass: each variable's
// record offset and storage type; regressors that are all doubles are read
// straight from the record.
struct cell_plan {
    struct cell {
        int64_t off;
        storage_type typ;
    };
    cell marker{}, y{}, weight{}, offset{};
    std::vector<cell> x;
    bool x_double = true, weighted = false, has_offset = false;
    const double *mean = nullptr;  // the regressors' centring values, or null
};

inline double plan_cell(const char *rec, const cell_plan::cell &c) { return dsa_cell_number(c.typ, rec + c.off); }

// 0 or 909.
int plan_open(const mlk_context *ctx, const dsa_store *s, const syntax_ctx *sc, cell_plan *p)
{
    // Variable numbers start at 1 and the store's arrays at 0.
    auto at = [&](int var) { return cell_plan::cell{s->off[var - 1], s->typ[var - 1]}; };
    try {
        p->x.resize(static_cast<size_t>(ctx->k_x));
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    // With a centred basis (the context's model data) each regressor is
    // read less its mean.
    p->mean = ologit_means_of(ctx);
    p->marker = at(touse.touse_outcome_var);
    p->y = at(sc->varlist[0]);
    for (int l = 0; l < ctx->k_x; ++l) {
        // varlist[0] is the outcome, so slope l goes with varlist[l + 1].
        p->x[static_cast<size_t>(l)] = at(sc->varlist[l + 1]);
        if (p->x[static_cast<size_t>(l)].typ != ST_DOUBLE) p->x_double = false;
    }
    p->weighted = ctx->weighted != 0;
    if (p->weighted) p->weight = at(touse.touse_weight_var);
    p->has_offset = ctx->offset_var > 0;
    if (p->has_offset) p->offset = at(ctx->offset_var);
    return 0;
}

// Reads observation obs when it is in the sample: its outcome, regressors
// (into x), linear predictor (offset included) and weight.
inline bool fetch(const mlk_context *ctx, const dsa_store *s, const cell_plan &p, int64_t obs, const double *b,
                  double *y, double *x, double *xb, double *w)
{
    const char *rec = dsa_record(s, static_cast<uint64_t>(obs));
    // An observation outside the sample returns before any output is written; callers must skip
    // it.
    if (plan_cell(rec, p.marker) == 0) return false;
    *y = plan_cell(rec, p.y);
    const int k = ctx->k_x;
    double z = 0;
    if (p.x_double) {
        for (int l = 0; l < k; ++l) {
            double v;
            std::memcpy(&v, rec + p.x[static_cast<size_t>(l)].off, sizeof v);
            // x keeps the centred value, so the derivatives are in the centred basis too. With x =
            // 12, mean 10 and slope 0.5 the term is 1 and not 6, and the cut points are lower by 5
            // to match.
            if (p.mean) v -= p.mean[l];
            x[l] = v;
            z += v * b[l];
        }
    } else {
        for (int l = 0; l < k; ++l) {
            const double v = plan_cell(rec, p.x[static_cast<size_t>(l)]) - (p.mean ? p.mean[l] : 0.0);
            x[l] = v;
            z += v * b[l];
        }
    }
    // The offset enters xb uncentred and has no coefficient, so it adds no derivative of its own.
    if (p.has_offset) z += plan_cell(rec, p.offset);
    *xb = z;
    *w = p.weighted ? plan_cell(rec, p.weight) : 1.0;
    return true;
}

template <bool PROBIT>
int lnf_serial(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv)
{
    mlk_zero_derivs(ctx, f, g, H, deriv);
    if (!cuts_ordered(ctx, b)) {
        *f = MISS;
        return 0;
    }
    const ologit_cat_table *tab = ologit_table_of(ctx);
    std::vector<double> x;
    try {
        // At least one element, since a model may have no regressors.
        x.assign(static_cast<size_t>(std::max(ctx->k_x, 1)), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    const dsa_store *s = dsa_sys.cur;
    const syntax_ctx *sc = &syntax_global;
    cell_plan plan;
    if (int rc = plan_open(ctx, s, sc, &plan)) return rc;
    const int64_t hs = ksettings.matsize;
    int64_t determined = 0;
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (int rc = interp_poll_break()) return rc;
        double y, xb, w;
        if (!fetch(ctx, s, plan, obs, b, &y, x.data(), &xb, &w)) continue;
        obs_terms<PROBIT>(ctx->k_x, tab->count, category_of(tab, y), x.data(), xb, w, b, f, g, H, hs, deriv,
                          &determined);
    }
    // Stored and not added, so the context holds the count of the latest completed pass.
    ctx->est_counts[OLOGIT_DETERMINED] = determined;
    return mlk_symmetrize(ctx, H, deriv);
}

// One thread's partial sums, on cache lines of their own: lnf, the count,
// and the covariate row (k), the gradient (n) and the Hessian (n x n, row
// stride n) between padding.
constexpr size_t PRIV_PAD = 8;
struct alignas(64) private_sums {
    double lnf = 0;
    int64_t determined = 0;
    std::vector<double> work;
};

template <bool PROBIT>
int lnf_parallel(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n,
                 const int64_t *list)
{
    mlk_zero_derivs(ctx, f, g, H, deriv);
    if (!cuts_ordered(ctx, b)) {
        *f = MISS;
        return 0;
    }
    const int T = par.threads;
    if (T < 1 || T > par_processors()) return err_report(503);
    // Rounded up so that T chunks cover the list: 10 observations on 4 threads give 3, 3, 3 and 1.
    // With 5 on 4 the chunk is 2 and the last thread's start, 6, lies past its end, 5, so it does
    // nothing.
    const int64_t chunk = n > 0 ? (n + T - 1) / T : 0;
    const int k = ctx->k_x, np = ctx->k;
    const size_t nn = static_cast<size_t>(np);
    std::vector<private_sums> sums;
    try {
        sums.resize(static_cast<size_t>(T));
        // With 3 regressors and 4 cut points this is 16 + 3 + 7 + 49 = 75 doubles. The row starts
        // at 8, the gradient at 11 and the Hessian at 18, with 8 doubles (64 bytes) spare at
        // either end.
        const size_t len = 2 * PRIV_PAD + static_cast<size_t>(k) + (deriv ? nn + nn * nn : 0);
        for (private_sums &p : sums) p.work.assign(len, 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    const ologit_cat_table *tab = ologit_table_of(ctx);
    const dsa_store *s = dsa_sys.cur;
    // Opened before the threads start and only read by them.
    cell_plan plan;
    if (int rc = plan_open(ctx, s, &syntax_global, &plan)) return rc;
    auto body = [&](int t) {
        private_sums &p = sums[static_cast<size_t>(t)];
        double *x = p.work.data() + PRIV_PAD;
        double *pg = deriv ? x + k : nullptr, *pH = deriv ? x + k + np : nullptr;
        const int64_t lo = t * chunk, hi = std::min(n, (t + 1) * chunk);
        int32_t polls = 0;
        for (int64_t i = lo; i < hi; ++i) {
            // Thread 0 alone polls for Break; the others just watch the flag.
            if (t == 0) win_poll_counter(&polls, winpoll.pollrate[0]);
            if (interp.break_flag) break;
            double y, xb, w;
            if (!fetch(ctx, s, plan, list[i], b, &y, x, &xb, &w)) continue;
            obs_terms<PROBIT>(k, tab->count, category_of(tab, y), x, xb, w, b, &p.lnf, pg, pH, np, deriv,
                              &p.determined);
        }
    };
    ml_run_threads(T, body);
    par.threads = T;  // the fit's thread count stays in force for its later evaluations
    // A Break leaves the threads' sums incomplete, so it has to be tested before they are added
    // up.
    if (int rc = interp_break_flag()) return rc;
    // Thread order: the same sums at every run with this thread count.
    const int64_t ms = ksettings.matsize;
    int64_t determined = 0;
    for (const private_sums &p : sums) {
        // One missing partial sum makes the whole criterion missing, and the remaining threads are
        // not added.
        if (*f >= MISS || p.lnf >= MISS) {
            *f = MISS;
            ctx->est_counts[OLOGIT_DETERMINED] = determined;
            return 0;
        }
        *f += p.lnf;
        determined += p.determined;
        if (!deriv) continue;
        const double *sg = p.work.data() + PRIV_PAD + k, *sH = sg + np;
        for (int r = 0; r < np; ++r) g[r] += sg[r];
        for (int r = 0; r < np; ++r) {
            // The private Hessian has row stride np and the caller's has matsize, so rows are
            // matched one by one, from the diagonal on.
            const double *src = sH + static_cast<size_t>(r) * nn;
            double *dst = H + r * ms;
            for (int c = r; c < np; ++c) dst[c] += src[c];
        }
    }
    ctx->est_counts[OLOGIT_DETERMINED] = determined;
    return mlk_symmetrize(ctx, H, deriv);
}

bool is_probit(const mlk_context *ctx) { return ctx->model == OLOGIT_KIND_PROBIT; }

}  // namespace

// Takes x as given: nothing is centred here and the order of the cut points is not checked, so the
// caller must supply x and b in the same basis.
void ologit_lnf_obs(const mlk_context *ctx, const ologit_cat_table *tab, double y, const double *x, double off,
                    double w, const double *b, double *lnf, double *g, double *H, int64_t hs, int deriv,
                    int64_t *determined)
{
    double xb = 0;
    for (int l = 0; l < ctx->k_x; ++l) xb += x[l] * b[l];
    xb += off;
    const int j = category_of(tab, y);
    if (is_probit(ctx)) obs_terms<true>(ctx->k_x, tab->count, j, x, xb, w, b, lnf, g, H, hs, deriv, determined);
    else obs_terms<false>(ctx->k_x, tab->count, j, x, xb, w, b, lnf, g, H, hs, deriv, determined);
}

int ologit_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv)
{
    return is_probit(ctx) ? lnf_serial<true>(ctx, b, f, g, H, deriv) : lnf_serial<false>(ctx, b, f, g, H, deriv);
}

int ologit_lnf_par(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n,
                   void *list)
{
    const auto *l = static_cast<const int64_t *>(list);
    return is_probit(ctx) ? lnf_parallel<true>(ctx, b, f, g, H, deriv, n, l)
                          : lnf_parallel<false>(ctx, b, f, g, H, deriv, n, l);
}
