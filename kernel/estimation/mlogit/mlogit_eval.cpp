// The likelihood evaluators and the scores of _mlogit.
//
// Both evaluators compute, for all K parameters, f = -sum w ln p_y, the
// gradient g = sum w x (p_j - [y = j]) per equation and the Hessian
// H = sum w x x' p_j ([j = l] - p_l) per pair of equations, the upper
// triangle accumulated and mirrored at the end; with constraints the
// derivatives are then reduced to the free parameters. A linear predictor
// above 709 (exp overflows) or a non-positive probability of the observed
// outcome makes f missing, which the maximiser treats as a failed step.
//
// The parallel evaluator splits the list of sample observations into one
// contiguous chunk per thread; each thread sums into its own f, gradient
// and Hessian (row stride K), and the sums are added in thread order, so a
// given thread count gives the same result at every run.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/ml_threads.h"
#include "kernel/estimation/mlogit/mlogit.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

constexpr double MISSING = 0x1p1023;
constexpr double EXP_MAX = 709;

inline double rec_cell(const dsa_store *s, const char *rec, int var)
{
    return dsa_cell_number(s->typ[var - 1], rec + s->off[var - 1]);
}

// The covariate row, the outcome index and the weight of a sample
// observation; false outside the sample.
inline bool fetch(const mlogit_model *m, const dsa_store *s, int64_t obs, double *x, int *jy, double *w)
{
    const char *rec = dsa_record(s, static_cast<uint64_t>(obs));
    if (rec_cell(s, rec, m->sample_var) == 0) return false;
    for (int j = 0; j < m->k_x; ++j) x[j] = rec_cell(s, rec, m->xvars[j]) - (m->mean ? m->mean[j] : 0.0);
    if (m->has_cons) x[m->k_x] = 1.0;
    *jy = mlogit_outcome_index(m->out, rec_cell(s, rec, m->depvar));
    *w = m->weight_var ? rec_cell(s, rec, m->weight_var) : 1.0;
    return true;
}

// The parameters an evaluation works with: b itself, or with constraints
// the expansion of the free parameters into the model's scratch.
const double *full_params(const mlk_context *ctx, const mlogit_model *m, const double *b, std::vector<double> &full)
{
    if (!m->cns) return b;
    // b may hold only the k free parameters.
    full.assign(static_cast<size_t>(m->K), 0.0);
    std::copy(b, b + ctx->k, full.begin());
    mlogit_cns_expand(m->cns, ctx->k, full.data());
    return full.data();
}

void zero_sums(int K, double *f, double *g, double *H, int64_t hs)
{
    *f = 0;
    std::fill(g, g + K, 0.0);
    for (int i = 0; i < K; ++i) std::fill(H + i * hs, H + i * hs + K, 0.0);
}

// Mirroring, and with constraints the reduction to the free parameters.
void finish(mlk_context *ctx, const mlogit_model *m, double *g, double *H)
{
    const int64_t ms = ksettings.matsize;
    for (int i = 0; i < m->K; ++i)
        for (int j = 0; j < i; ++j) H[i * ms + j] = H[j * ms + i];
    if (m->cns) mlogit_cns_derivs(m->cns, ctx->k, g, H, ms);
}

// One thread's sums.
struct alignas(64) thread_sums {
    std::vector<double> work;  // padding, row (k_eq), e (k_out), g (K), H (K x K), padding
    double f = 0;
    int32_t rc = 0;
};
constexpr size_t PAD = 8;

// The observations of list[lo, hi) into one set of sums (H row stride K).
// 0 or the Break flag; an overflow ends the chunk with f missing.
int lnf_chunk(const mlogit_model *m, const double *b, const int64_t *list, int64_t lo, int64_t hi, int t,
              double *x, double *e, double *f, double *g, double *H)
{
    const dsa_store *s = dsa_sys.cur;
    *f = 0;
    int32_t polls = 0;
    for (int64_t i = lo; i < hi; ++i) {
        if (t == 0) win_poll_counter(&polls, winpoll.pollrate[0]);
        if (interp.break_flag) return interp.break_flag;
        int jy = 0;
        double w = 1;
        if (!fetch(m, s, list[i], x, &jy, &w)) continue;
        if (!mlogit_obs_add(m, b, x, jy, w, e, f, g, H, m->K)) {
            *f = MISSING;
            return 0;
        }
    }
    return 0;
}

}  // namespace

bool mlogit_obs_add(const mlogit_model *m, const double *b, const double *x, int jy, double w, double *e,
                    double *f, double *g, double *H, int64_t hs)
{
    const mlogit_outcomes *out = m->out;
    const int ko = out->k_out, base = out->base_index, keq = m->k_eq;
    if (jy < 0) return false;
    double A = 0;
    for (int o = 0, eq = 0; o < ko; ++o) {
        if (o == base) {
            e[o] = 1;
        } else {
            const double *be = b + static_cast<size_t>(eq) * keq;
            double z = 0;
            for (int p = 0; p < keq; ++p) z += be[p] * x[p];
            ++eq;
            if (z > EXP_MAX) return false;
            e[o] = z < -EXP_MAX ? 0.0 : std::exp(z);
        }
        A += e[o];
    }
    for (int o = 0; o < ko; ++o) e[o] /= A;
    const double py = e[jy];
    if (!(py > 0)) return false;
    *f -= w * std::log(py);
    for (int o = 0, eq = 0; o < ko; ++o) {
        if (o == base) continue;
        const double c = w * e[o] - (o == jy ? w : 0.0);
        double *ge = g + static_cast<size_t>(eq) * keq;
        for (int p = 0; p < keq; ++p) ge[p] += c * x[p];
        // The Hessian blocks (eq, eq2) with eq2 >= eq.
        for (int o2 = o, eq2 = eq; o2 < ko; ++o2) {
            if (o2 == base) continue;
            const double c2 = w * e[o] * ((o == o2 ? 1.0 : 0.0) - e[o2]);
            for (int p = 0; p < keq; ++p) {
                const double cx = c2 * x[p];
                double *row = H + (static_cast<int64_t>(eq) * keq + p) * hs + static_cast<int64_t>(eq2) * keq;
                for (int q = eq2 == eq ? p : 0; q < keq; ++q) row[q] += cx * x[q];
            }
            ++eq2;
        }
        ++eq;
    }
    return true;
}

int mlogit_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int)
{
    const auto *m = static_cast<const mlogit_model *>(ctx->model_data);
    const int64_t ms = ksettings.matsize;
    std::vector<double> full, x, e;
    try {
        x.assign(static_cast<size_t>(m->k_eq) + 1, 0.0);
        e.assign(static_cast<size_t>(m->out->k_out), 0.0);
        b = full_params(ctx, m, b, full);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    zero_sums(m->K, f, g, H, ms);
    const syntax_ctx *sc = &syntax_global;
    const dsa_store *s = dsa_sys.cur;
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (int rc = interp_poll_break()) return rc;
        int jy = 0;
        double w = 1;
        if (!fetch(m, s, obs, x.data(), &jy, &w)) continue;
        if (!mlogit_obs_add(m, b, x.data(), jy, w, e.data(), f, g, H, ms)) {
            *f = MISSING;
            return interp.break_flag;
        }
    }
    finish(ctx, m, g, H);
    return interp.break_flag;
}

int mlogit_lnf_par(mlk_context *ctx, const double *b, double *f, double *g, double *H, int, int64_t n, void *p)
{
    const auto *m = static_cast<const mlogit_model *>(ctx->model_data);
    const auto *list = static_cast<const int64_t *>(p);
    const int64_t ms = ksettings.matsize;
    const int K = m->K;
    std::vector<double> full;
    try {
        b = full_params(ctx, m, b, full);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    zero_sums(K, f, g, H, ms);
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(n, m->min_chunk, &chunk, &parallel);
    const int T = parallel ? std::max(1, static_cast<int>(par.threads)) : 1;
    chunk = n > 0 ? (n + T - 1) / T : 0;
    const size_t len = static_cast<size_t>(m->k_eq) + 1 + static_cast<size_t>(m->out->k_out) + static_cast<size_t>(K) +
                       static_cast<size_t>(K) * static_cast<size_t>(K);
    std::vector<thread_sums> sums;
    try {
        sums.resize(static_cast<size_t>(T));
        for (thread_sums &ts : sums) ts.work.assign(2 * PAD + len, 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    auto body = [&](int t) {
        thread_sums &ts = sums[static_cast<size_t>(t)];
        double *x = ts.work.data() + PAD, *e = x + m->k_eq + 1, *tg = e + m->out->k_out, *tH = tg + K;
        const int64_t lo = t * chunk, hi = std::min(n, (t + 1) * chunk);
        ts.rc = lnf_chunk(m, b, list, lo, hi, t, x, e, &ts.f, tg, tH);
    };
    if (T > 1) ml_run_threads(T, body);
    else body(0);
    par.threads = par_processors();
    for (const thread_sums &ts : sums)
        if (ts.rc) return ts.rc;
    if (int rc = interp_poll_break()) return rc;
    // Thread order.
    for (thread_sums &ts : sums) {
        const double *tg = ts.work.data() + PAD + m->k_eq + 1 + m->out->k_out, *tH = tg + K;
        for (int i = 0; i < K; ++i) g[i] += tg[i];
        for (int i = 0; i < K; ++i) {
            const double *src = tH + static_cast<size_t>(i) * static_cast<size_t>(K);
            double *dst = H + i * ms;
            for (int j = i; j < K; ++j) dst[j] += src[j];
        }
        if (ts.f >= MISSING) {
            *f = MISSING;
            return interp.break_flag;
        }
        *f += ts.f;
    }
    finish(ctx, m, g, H);
    return interp.break_flag;
}

void mlogit_obs_scores(const mlogit_model *m, const double *b, const double *x, int jy, double *z, double *s)
{
    const mlogit_outcomes *out = m->out;
    const int neq = out->k_out - 1, keq = m->k_eq;
    for (int e = 0; e < neq; ++e) {
        const double *be = b + static_cast<size_t>(e) * keq;
        double v = m->has_cons ? be[keq - 1] : 0.0;
        for (int p = 0; p < m->k_x; ++p) v += x[p] * be[p];
        z[e] = v;
    }
    bool overflow = false;
    int largest = 0;
    double S = 0;
    for (int e = 0; e < neq; ++e) {
        if (z[e] > z[largest]) largest = e;
        if (overflow) continue;
        if (z[e] > EXP_MAX) {
            overflow = true;
            continue;
        }
        const double u = z[e] < -EXP_MAX ? 0.0 : std::exp(z[e]);
        s[e] = u;
        S += u;
    }
    for (int e = 0; e < neq; ++e) {
        const int o = e < out->base_index ? e : e + 1;
        const double hit = o == jy ? 1.0 : 0.0;
        if (overflow) s[e] = hit - (e == largest ? 1.0 : 0.0);
        else s[e] = hit - s[e] / (1 + S);
    }
}

int mlogit_scores(const mlogit_model *m, int first_var, const double *b)
{
    const syntax_ctx *sc = &syntax_global;
    dsa_store *ds = dsa_sys.cur;
    const int neq = m->out->k_out - 1;
    std::vector<int64_t> list;
    int T = 1;
    if (par_processors() != 1) {
        int64_t chunk = 0;
        bool parallel = false;
        par_partition(sc->last - sc->first + 1, m->min_chunk, &chunk, &parallel);
        if (parallel) {
            try {
                list.reserve(static_cast<size_t>(sc->last - sc->first + 1));
            } catch (const std::bad_alloc &) {
                return err_report(909);
            }
            for (int64_t obs = sc->first; obs <= sc->last; ++obs)
                if (expr_cell_number(m->sample_var, obs) != 0) list.push_back(obs);
            par_partition(static_cast<int64_t>(list.size()), m->min_chunk, &chunk, &parallel);
            if (parallel) T = std::max(1, static_cast<int>(par.threads));
        }
        par.threads = par_processors();
    }
    if (T == 1) list.clear();
    const int64_t n = static_cast<int64_t>(list.size());
    const int64_t chunk = n > 0 ? (n + T - 1) / T : 0;
    // Per thread: its return code and its row, predictors and scores.
    const size_t stride = static_cast<size_t>(m->k_eq) + 1 + 2 * static_cast<size_t>(neq);
    std::vector<int32_t> rcs;
    std::vector<double> work;
    try {
        rcs.assign(static_cast<size_t>(T), 0);
        work.assign(stride * static_cast<size_t>(T), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    auto run = [&](int t, int64_t lo, int64_t hi, bool by_list) {
        double *x = work.data() + stride * static_cast<size_t>(t), *z = x + m->k_eq + 1, *s = z + neq;
        int32_t polls = 0;
        for (int64_t i = lo; i < hi; ++i) {
            if (t == 0) win_poll_counter(&polls, winpoll.pollrate[0]);
            if (interp.break_flag) {
                rcs[static_cast<size_t>(t)] = interp.break_flag;
                return;
            }
            const int64_t obs = by_list ? list[static_cast<size_t>(i)] : i;
            int jy = 0;
            double w = 1;
            if (!fetch(m, ds, obs, x, &jy, &w)) continue;
            mlogit_obs_scores(m, b, x, jy, z, s);
            for (int e = 0; e < neq; ++e) {
                const int v = first_var + e;
                dsa_put_number(ds, v, static_cast<uint64_t>(obs), ds->typ[v - 1], s[e]);
            }
        }
    };
    if (T == 1) run(0, sc->first, sc->last + 1, false);
    else ml_run_threads(T, [&](int t) { run(t, t * chunk, std::min(n, (t + 1) * chunk), true); });
    par.threads = par_processors();
    for (int32_t rc : rcs)
        if (rc) return rc;
    return interp.break_flag;
}
