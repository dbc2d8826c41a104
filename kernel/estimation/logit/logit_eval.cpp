// The binary-outcome likelihood evaluators; see logit_eval.h.
#include "kernel/estimation/logit/logit_eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/ml_basis.h"
#include "kernel/estimation/ml/ml_threads.h"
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

constexpr double SQRT_2PI = 2.5066282746310007;

// Used as a template argument, so the choice of model is settled at compile time and costs no test
// per observation.
enum class binary_model { probit, logit };

// The record offsets and storage types of what an evaluation reads, found
// once per evaluation instead of once per cell: the outcome marker, the
// regressors, the offset and the weight.
struct obs_reader {
    const dsa_store *s;
    uint32_t marker_off, offset_off = 0, weight_off = 0;
    storage_type marker_typ, offset_typ = ST_DOUBLE, weight_typ = ST_DOUBLE;
    std::vector<uint32_t> off;
    std::vector<storage_type> typ;
    bool all_double = true;  // the regressors are doubles
    // With a centred basis (the context's model data) the regressors'
    // means, which each regressor is read less; else null.
    const double *mean = nullptr;

    explicit obs_reader(const mlk_context *ctx) : s(dsa_sys.cur)
    {
        // Centring applies only when the basis has a mean for every regressor. The pointer refers
        // into the basis, which must outlive the reader.
        if (const auto *basis = static_cast<const mlk_basis *>(ctx->model_data))
            if (static_cast<int>(basis->means.size()) >= ctx->k_x && ctx->k_x > 0) mean = basis->means.data();
        // Variable numbers start at 1 and the store's arrays at 0, hence the - 1 here and below.
        const int m = touse.touse_outcome_var;
        marker_off = s->off[m - 1];
        marker_typ = s->typ[m - 1];
        const syntax_ctx *sc = &syntax_global;
        // A negative k_x is treated as no regressors.
        off.resize(static_cast<size_t>(ctx->k_x > 0 ? ctx->k_x : 0));
        typ.resize(off.size());
        for (int j = 0; j < ctx->k_x; ++j) {
            // Entry 0 of the variable list is not a regressor, so regressor j sits at j + 1.
            const int v = sc->varlist[j + 1];
            off[static_cast<size_t>(j)] = s->off[v - 1];
            typ[static_cast<size_t>(j)] = s->typ[v - 1];
            if (s->typ[v - 1] != ST_DOUBLE) all_double = false;
        }
        if (ctx->offset_var > 0) {
            offset_off = s->off[ctx->offset_var - 1];
            offset_typ = s->typ[ctx->offset_var - 1];
        }
        if (ctx->weighted) {
            weight_off = s->off[touse.touse_weight_var - 1];
            weight_typ = s->typ[touse.touse_weight_var - 1];
        }
    }
    // Regressor j (from 0) of the record.
    double x(const char *rec, int j) const
    {
        // When all regressors are doubles the type dispatch is skipped; memcpy makes the read
        // valid at any alignment within the record.
        if (all_double) {
            double v;
            std::memcpy(&v, rec + off[static_cast<size_t>(j)], sizeof v);
            return v;
        }
        return dsa_cell_number(typ[static_cast<size_t>(j)], rec + off[static_cast<size_t>(j)]);
    }
};

// The observation step of mlk_fetch_obs on a prepared reader; see
// logit_fetch_obs_private.
inline bool fetch_obs(const obs_reader &rd, const mlk_context *ctx, const double *b, int64_t obs, double cutoff,
                      int *y, double *x, double *xb, double *w, int64_t *counts, double *wcounts)
{
    // The record's address once: each cell is then an offset into it.
    const char *rec = dsa_record(rd.s, static_cast<uint64_t>(obs));
    const double marker = dsa_cell_number(rd.marker_typ, rec + rd.marker_off);
    // The marker holds both membership and outcome: 0 leaves the observation out, 1 means outcome
    // 0 and 2 means outcome 1.
    if (marker == 0) return false;
    const int out = static_cast<int>(marker) - 1;
    *y = out;
    double z = 0;
    const int kx = ctx->k_x;
    for (int j = 0; j < kx; ++j) {
        // The centred value goes into both the predictor and x, so the derivatives belong to the
        // same basis as b.
        const double v = rd.mean ? rd.x(rec, j) - rd.mean[j] : rd.x(rec, j);
        x[j] = v;
        z += v * b[j];
    }
    if (ctx->has_cons) {
        // The constant comes after the regressors, so x and b need k_x + 1 cells when has_cons is
        // set.
        x[kx] = 1.0;
        z += b[kx];
    }
    if (ctx->offset_var > 0) z += dsa_cell_number(rd.offset_typ, rec + rd.offset_off);
    // In both models a predictor of 0 means a probability of .5, so pos = 1 stands for the "Pr >=
    // .5" column.
    const int pos = z >= 0 ? 1 : 0;
    double weight = 1.0;
    // Counted before the cut-off is applied, so determined observations are in the classification
    // too. Outcome 1 with z = -0.3 goes to cell 2 * 1 + 0 = 2.
    ++counts[LOGIT_PRIV_CLASS + 2 * out + pos];
    if (ctx->weighted) {
        weight = dsa_cell_number(rd.weight_typ, rec + rd.weight_off);
        wcounts[LOGIT_PRIV_CLASS + 2 * out + pos] += weight;
    }
    *w = weight;
    *xb = z;
    if (std::fabs(z) <= cutoff) return true;
    // Beyond the cut-off on the wrong side: the observation stays in, but its predictor is held at
    // the cut-off, which bounds its log likelihood term. Outcome 1 with z far below zero is
    // evaluated at -cutoff.
    if ((z >= 0) != (out == 1)) {
        *xb = z < 0 ? -cutoff : cutoff;
        return true;
    }
    // Beyond the cut-off on the right side: the outcome is completely determined. It is tallied
    // and returns false, so it adds nothing to the likelihood or its derivatives. Here pos equals
    // the outcome.
    ++counts[LOGIT_PRIV_DETERMINED + pos];
    if (ctx->weighted) wcounts[LOGIT_PRIV_DETERMINED + pos] += weight;
    return false;
}

// g -= r x and the upper triangle of H += h x x' (row stride hs).
inline void add_derivs(double r, double h, const double *x, int k, double *g, double *H, int64_t hs)
{
    // The sums are for minus the log likelihood: with r its first derivative in the predictor and
    // h minus its second, g is the gradient and H the Hessian of the function being minimised.
    for (int i = 0; i < k; ++i) g[i] -= r * x[i];
    for (int i = 0; i < k; ++i) {
        const double hx = h * x[i];
        double *row = H + i * hs;
        for (int j = i; j < k; ++j) row[j] += hx * x[j];
    }
}

// One entering observation's terms at the (cut-off limited) predictor z.
template <binary_model M>
inline void add_obs(int y, double z, double w, bool weighted, const double *x, int k, int deriv, double *lnf,
                    double *g, double *H, int64_t hs)
{
    double r, h, term;
    if constexpr (M == binary_model::probit) {
        // For outcome 0 the probability is taken as the normal cdf at -z rather than 1 - cdf(z),
        // which keeps precision in the tail. At z = 0 with outcome 1, P = .5, r = .3989 / .5 =
        // .798 and h = .798 squared, about .637.
        const double phi = std::exp(-z * z / 2) / SQRT_2PI;
        const double P = normal_cdf(y ? z : -z);
        term = std::log(P);
        r = y ? phi / P : -phi / P;
        h = r * (r + z);
    } else {
        // At z = 0, p = q = .5, so the term is ln .5 = -.693, h = .25, and r is .5 for outcome 1
        // or -.5 for outcome 0.
        const double e = std::exp(z);
        const double p = e / (1 + e);
        const double q = 1 - p;
        term = std::log(y ? p : q);
        r = y ? q : -p;
        h = p * q;
    }
    // The weight scales the term and both derivative factors alike, so value, gradient and Hessian
    // stay consistent.
    if (weighted) {
        term *= w;
        r *= w;
        h *= w;
    }
    *lnf -= term;
    if (deriv) add_derivs(r, h, x, k, g, H, hs);
}

// One set of counters added into the context's accumulator cells (the
// weights' sums with weights only).
void add_counts(mlk_context *ctx, const int64_t *counts, const double *wcounts)
{
    // Translates from the private cell layout to that of the context. It adds to what the cells
    // hold, which lets lnf_parallel call it once per thread.
    for (int c = 0; c < 2; ++c) ctx->est_counts[MLK_DETERMINED + c] += counts[LOGIT_PRIV_DETERMINED + c];
    for (int c = 0; c < 4; ++c) ctx->est_counts[MLK_CLASS + c] += counts[LOGIT_PRIV_CLASS + c];
    if (!ctx->weighted) return;
    for (int c = 0; c < 2; ++c) ctx->est_values[MLK_WDETERMINED + c] += wcounts[LOGIT_PRIV_DETERMINED + c];
    for (int c = 0; c < 4; ++c) ctx->est_values[MLK_WCLASS + c] += wcounts[LOGIT_PRIV_CLASS + c];
}

// Evaluates over the rows first..last of the command. Both the value and the derivatives go
// straight into the caller's arrays, with rows of H matsize apart.
template <binary_model M>
int lnf_serial(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv)
{
    const double cutoff = M == binary_model::probit ? PROBIT_CUTOFF : LOGIT_CUTOFF;
    const int64_t ms = ksettings.matsize;
    std::vector<double> x;
    try {
        x.assign(static_cast<size_t>(std::max<int64_t>(ms, ctx->k)), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    // Comes after the allocation, so running out of memory there leaves the caller's arrays as
    // they were.
    mlk_zero_derivs(ctx, f, g, H, deriv);
    const syntax_ctx *sc = &syntax_global;
    const bool weighted = ctx->weighted != 0;
    int64_t counts[LOGIT_PRIV_CELLS] = {};
    double wcounts[LOGIT_PRIV_CELLS] = {};
    const obs_reader rd(ctx);
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        // On Break the function returns with f, g and H partly summed and the counts not added, so
        // a nonzero code means the results must not be used.
        if (int rc = interp_poll_break()) return rc;
        int y = 0;
        double xb = 0, w = 1;
        if (!fetch_obs(rd, ctx, b, obs, cutoff, &y, x.data(), &xb, &w, counts, wcounts)) continue;
        add_obs<M>(y, xb, w, weighted, x.data(), ctx->k, deriv, f, g, H, ms);
    }
    add_counts(ctx, counts, wcounts);
    // add_derivs fills only the upper triangle, so this step has to follow the last observation.
    return mlk_symmetrize(ctx, H, deriv);
}

// Same sums as lnf_serial, but over the n observation numbers in list, split into blocks. Each
// thread adds into its own logit_private_sums, so no locking is needed; the blocks are merged
// afterwards on the calling thread.
template <binary_model M>
int lnf_parallel(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n,
                 const int64_t *list)
{
    const double cutoff = M == binary_model::probit ? PROBIT_CUTOFF : LOGIT_CUTOFF;
    const int T = par.threads;
    if (T < 1 || T > par_processors()) return err_report(909);
    // Rounded up so that T blocks cover the list. With n = 5 and T = 4 the chunk is 2: blocks 0-1,
    // 2-3 and 4, and the last thread starts at 6, past the end, and does nothing.
    const int64_t chunk = n > 0 ? (n + T - 1) / T : 0;
    const int k = ctx->k;
    mlk_zero_derivs(ctx, f, g, H, deriv);
    std::vector<logit_private_sums> sums;
    std::unique_ptr<obs_reader> reader;
    try {
        reader = std::make_unique<obs_reader>(ctx);
        sums.resize(static_cast<size_t>(T));
        // Room for a gradient of k cells and a k by k Hessian, needed only with derivatives. All
        // buffers are allocated here, before the threads start, so body allocates nothing itself.
        const size_t sums_len = deriv ? static_cast<size_t>(k) + static_cast<size_t>(k) * static_cast<size_t>(k) : 0;
        for (logit_private_sums &s : sums) s.work.assign(2 * LOGIT_PRIV_PAD + static_cast<size_t>(k) + sums_len, 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    const bool weighted = ctx->weighted != 0;
    const obs_reader &rd = *reader;
    auto body = [&](int t) {
        logit_private_sums &s = sums[static_cast<size_t>(t)];
        double *x = s.x();
        // One buffer holds x, then the gradient, then the Hessian, each directly after the last.
        // The merge below relies on the same layout. Without derivatives the two pointers are
        // null, and add_obs does not touch them.
        double *pg = deriv ? x + k : nullptr, *pH = deriv ? x + 2 * k : nullptr;
        logit_zero_private(&s.lnf, pg, pH, k, deriv, s.counts, s.wcounts);
        const int64_t lo = t * chunk, hi = std::min(n, (t + 1) * chunk);
        int32_t polls = 0;
        for (int64_t i = lo; i < hi; ++i) {
            // Only thread 0 polls for Break; the others just watch the flag and leave their loops
            // when it is set.
            if (t == 0) win_poll_counter(&polls, winpoll.pollrate[0]);
            if (interp.break_flag) break;
            int y = 0;
            double xb = 0, w = 1;
            if (!fetch_obs(rd, ctx, b, list[i], cutoff, &y, x, &xb, &w, s.counts, s.wcounts)) continue;
            // Private Hessian rows are k apart, unlike the matsize stride of the caller's H.
            add_obs<M>(y, xb, w, weighted, x, k, deriv, &s.lnf, pg, pH, k);
        }
    };
    ml_run_threads(T, body);
    par.threads = T;  // the thread count the fit chose stays in force for its later evaluations
    // Checked before the merge, because after a Break the private sums cover only part of the
    // list.
    if (int rc = interp_poll_break()) return rc;
    // Thread order: the same sums at every run with this thread count.
    for (logit_private_sums &s : sums) {
        const double *sg = s.x() + k, *sH = sg + k;
        add_counts(ctx, s.counts, s.wcounts);
        *f += s.lnf;
        if (!deriv) continue;
        const int64_t ms = ksettings.matsize;
        for (int i = 0; i < k; ++i) g[i] += sg[i];
        // Moves the upper triangle from the compact k stride to the matsize stride; the lower one
        // is filled in after all threads are merged.
        for (int i = 0; i < k; ++i) {
            const double *src = sH + static_cast<size_t>(i) * static_cast<size_t>(k);
            double *dst = H + i * ms;
            for (int j = i; j < k; ++j) dst[j] += src[j];
        }
    }
    return mlk_symmetrize(ctx, H, deriv);
}

}  // namespace

// Prepares a reader on every call, which the evaluators do just once per evaluation, so it suits
// single observations better than long loops. The counters are added to, so the caller must zero
// them first.
bool logit_fetch_obs_private(const mlk_context *ctx, const double *b, int64_t obs, double cutoff, int *y, double *x,
                             double *xb, double *w, int64_t *counts, double *wcounts)
{
    const obs_reader rd(ctx);
    return fetch_obs(rd, ctx, b, obs, cutoff, y, x, xb, w, counts, wcounts);
}

void logit_zero_private(double *lnf, double *g, double *H, int k, int deriv, int64_t *counts, double *wcounts)
{
    *lnf = 0;
    std::fill(counts, counts + LOGIT_PRIV_CELLS, 0);
    std::fill(wcounts, wcounts + LOGIT_PRIV_CELLS, 0.0);
    // Without derivatives g and H are not touched and may be null.
    if (!deriv) return;
    std::fill(g, g + k, 0.0);
    // With deriv 2 whole rows are cleared, otherwise each row from the diagonal on, which is all
    // add_derivs writes. For k = 3, row 1 then clears columns 1 and 2 and leaves column 0 as it
    // was.
    for (int i = 0; i < k; ++i)
        std::fill(H + static_cast<size_t>(i) * k + (deriv == 2 ? 0 : i), H + static_cast<size_t>(i + 1) * k, 0.0);
}

int probit_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv)
{
    return lnf_serial<binary_model::probit>(ctx, b, f, g, H, deriv);
}

int logit_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv)
{
    return lnf_serial<binary_model::logit>(ctx, b, f, g, H, deriv);
}

// list must point to n observation numbers of type int64_t; the void pointer is cast without a
// check.
int probit_lnf_par(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n,
                   void *list)
{
    return lnf_parallel<binary_model::probit>(ctx, b, f, g, H, deriv, n, static_cast<const int64_t *>(list));
}

int logit_lnf_par(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n,
                  void *list)
{
    return lnf_parallel<binary_model::logit>(ctx, b, f, g, H, deriv, n, static_cast<const int64_t *>(list));
}
