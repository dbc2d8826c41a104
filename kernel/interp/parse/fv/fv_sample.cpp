// The sample of a factor-variable pass and the three sample loops: the
// totals (observations and weight), the means of the continuous variables
// and the means and sums of the design columns. Each loop runs over one
// observation range per thread with private partial results that the
// calling thread adds in thread order, with the correction terms of
// compensated summation, so that the sums depend on the thread count only
// in their last bits.
#include <cstdlib>
#include <cstring>
#include <vector>

#if KORVA_PARALLEL
#include <omp.h>
#endif

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;

// Written as a negated less-than so that a NaN counts as missing too, along with the values from
// MISS upward.
inline bool is_missing(double x) { return !(x < MISS); }

int64_t n_obs() { return dsa_sys.cur ? static_cast<int64_t>(dsa_sys.mirror.N) : 0; }

}  // namespace

// ---- the sample ----------------------------------------------------------------

fv_sample fv_sample_of(syntax_ctx *ctx, int touse, int wvar)
{
    // Settles which observations a pass reads and where its weights come from. A positive touse is
    // the number of a flag variable, 0 uses the condition and range of ctx, and a negative one
    // applies no condition and covers 1 to N.
    fv_sample s;
    s.ctx = ctx;
    s.touse = touse;
    s.wvar = wvar;
    const int64_t N = n_obs();
    if (touse < 0 || !ctx) {
        s.first = 1;
        s.last = N;
    } else {
        // The range is clamped to the data: 10 to 100 with 74 observations becomes 10 to 74. A
        // range wholly past the end leaves first above last, and the loops then run over nothing.
        s.first = ctx->first < 1 ? 1 : ctx->first;
        s.last = ctx->last > N ? N : ctx->last;
    }
    if (ctx && ctx->has_weight) {
        // Beside a flag variable the weights come from the variable wvar, otherwise from the
        // weight expression of ctx.
        s.weighted = touse > 0 ? wvar > 0 : ctx->exp_expr != nullptr;
        s.weight_kind = ctx->weight_kind;
    }
    // This has to follow the range code: the range taken from ctx is kept, and only the condition
    // is skipped from here on.
    if (touse == 0 && ctx && !ctx->has_if) s.touse = -2;   // the in range without a condition
    return s;
}

// Looks only at the expressions this sample will evaluate. With a flag variable there are none, so
// the answer is true.
bool fv_sample_parallel_safe(const fv_sample &s)
{
    if (s.touse == 0 && s.ctx->if_expr && !s.ctx->if_expr->parallel_safe) return false;
    if (s.touse <= 0 && s.weighted && !s.ctx->exp_expr->parallel_safe) return false;
    return true;
}

// Picks the expressions that load will evaluate: private copies when several threads run,
// otherwise those of ctx itself. The reader keeps a pointer to s, so s must outlive it. A copy
// that cannot be made gives 909.
int fv_sample_reader::open(const fv_sample &s, bool private_copies)
{
    s_ = &s;
    const bool use_if = s.touse == 0;
    const bool use_w = s.touse <= 0 && s.weighted;
    if (!private_copies) {
        ifx_ = use_if ? s.ctx->if_expr : nullptr;
        wx_ = use_w ? s.ctx->exp_expr : nullptr;
        return 0;
    }
    // Set before the copies are made, so that the destructor also releases the first copy when the
    // second one fails.
    own_ = true;
    if (use_if && !(ifx_ = expr_thread_copy(s.ctx->if_expr))) return 909;
    if (use_w && !(wx_ = expr_thread_copy(s.ctx->exp_expr))) return 909;
    return 0;
}

fv_sample_reader::~fv_sample_reader()
{
    if (!own_) return;
    expr_thread_copy_free(ifx_);
    expr_thread_copy_free(wx_);
}

// Fills in[] with 0 or 1 and w[] with weights for observations lo to lo + n - 1, entry 0 belonging
// to lo. Without weights each w is 1.
void fv_sample_reader::load(int64_t lo, int n, uint8_t *in, double *w)
{
    const fv_sample &s = *s_;
    const int64_t hi = lo + n - 1;
    if (s.touse > 0) {
        const dsa_store *st = dsa_sys.cur;
        dsa_for_cells(st, s.touse, lo, hi, [&](const char *p, int64_t k) { in[k] = *p != 0; });
        if (s.weighted) dsa_read_numbers(st, s.wvar, lo, hi, w);
        else for (int i = 0; i < n; ++i) w[i] = 1;
        return;
    }
    if (ifx_) {
        expr_eval_obs_range(s.ctx, ifx_, lo, hi, buf_, 1);
        // Any nonzero result counts as true, so a condition that evaluates to missing includes the
        // observation.
        for (int i = 0; i < n; ++i) in[i] = buf_[i] != 0;
    } else {
        std::memset(in, 1, static_cast<size_t>(n));
    }
    if (wx_) expr_eval_obs_range(s.ctx, wx_, lo, hi, w, 1);
    else for (int i = 0; i < n; ++i) w[i] = 1;
}

// ---- values of list parts ----------------------------------------------------------

bool fv_level_value(double x, int32_t *k)
{
    // The test has to come before the cast, which is undefined for values out of range. Both
    // bounds are exclusive, and NaN and missing values fail as well. 3.7 gives 3; 2147483648 gives
    // false and leaves *k alone.
    if (!(x > -2147483648.0 && x < 2147483648.0)) return false;
    *k = static_cast<int32_t>(x);
    return true;
}

double fv_fvar_value(const fv_fvar *f, int64_t obs)
{
    if (f->var < 1) return 0;
    // The operator is applied to var_base, while the plain read below uses var.
    if (f->has_tsop) return ts_op_value_mt(&f->tsop, f->var_base, obs);
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[f->var - 1], dsa_cell_at(s, f->var, static_cast<uint64_t>(obs)));
}

double fv_svar_value(const fv_svar *v, int64_t obs)
{
    // Variable number 0 stands for a constant 1 and a negative number for a constant 0; neither
    // reads the data. fv_svar_values keeps the same convention for a block.
    if (v->var == 0) return 1;
    if (v->var < 0) return 0;
    if (v->has_tsop) return ts_op_value_mt(&v->tsop, v->var_base, obs);
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v->var - 1], dsa_cell_at(s, v->var, static_cast<uint64_t>(obs)));
}

void fv_fvar_values(const fv_fvar *f, int64_t lo, int64_t hi, double *out)
{
    if (hi < lo) return;
    if (f->var < 1) std::memset(out, 0, sizeof(double) * static_cast<size_t>(hi - lo + 1));
    else if (f->has_tsop) ts_op_fill(&f->tsop, f->var_base, lo, hi, out);
    else dsa_read_numbers(dsa_sys.cur, f->var, lo, hi, out);
}

void fv_svar_values(const fv_svar *v, int64_t lo, int64_t hi, double *out)
{
    if (hi < lo) return;
    const size_t n = static_cast<size_t>(hi - lo + 1);
    if (v->var <= 0) {
        for (size_t i = 0; i < n; ++i) out[i] = v->var == 0 ? 1 : 0;
    } else if (v->has_tsop) {
        ts_op_fill(&v->tsop, v->var_base, lo, hi, out);
    } else {
        dsa_read_numbers(dsa_sys.cur, v->var, lo, hi, out);
    }
}

// ---- splitting a loop over threads --------------------------------------------------------

namespace {

// The threads of one loop over the sample: thread t covers
// [first + t*chunk, end) with end = first + (t+1)*chunk, or last + 1 for
// the last thread.
struct split {
    int threads = 1;
    int64_t chunk = 0;
    int64_t first = 1, last = 0;
    int64_t lo(int t) const { return first + t * chunk; }
    int64_t hi(int t) const   // exclusive
    {
        if (threads == 1) return last + 1;
        // With first 1, last 1001, four threads and chunk 250, thread 0 stops before 251. Thread 3
        // computes 1001, which is not below last, so it gets 1002 as its exclusive end and
        // observation 1001 is included.
        const int64_t e = first + (t + 1) * chunk;
        return e < last ? e : last + 1;
    }
};

// Stays on one thread when there is a single processor, when an expression cannot run in parallel
// or when there is at most one observation. Otherwise par_partition decides from the size, and the
// thread count is read from par after that call.
split plan(const fv_sample &s, bool safe)
{
    split p;
    p.first = s.first;
    p.last = s.last;
    if (par_processors() == 1 || !safe || s.last <= s.first) return p;
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(s.last - s.first, par_thresholds.MIN_SUMM, &chunk, &parallel);
    if (!parallel || par.threads <= 1) {
        par.threads = par_processors();
        return p;
    }
    p.threads = par.threads;
    p.chunk = chunk;
    return p;
}

// Runs body(t) for every thread of the plan, on that many threads.
template <class F>
void run_threads(const split &p, F &body)
{
    if (p.threads == 1) {
        body(0);
        return;
    }
    // par_for_chunks takes a plain function and a void pointer, so the body travels in this small
    // struct. Chunks of one index are asked for, and the index serves as the thread number.
    struct job {
        F *body;
    } j{&body};
    par_for_chunks(p.threads, 1, p.threads,
                   [](int64_t lo, int64_t, int32_t, void *d) { (*static_cast<job *>(d)->body)(static_cast<int>(lo)); },
                   &j);
}

// The polling of a sample loop, once for a run of n items (observations,
// or observations times columns): thread 0 polls; every thread stops at
// Break.
inline bool poll_break(int t, int n)
{
    if (t == 0) win_poll_n(winpoll.pollrate[0], n);
    return interp.break_flag != 0;
}

// One private part per thread, each set up by init; 0, or 950 after its
// message when memory is refused.
template <class P, class F>
int make_parts(std::vector<P> *parts, int threads, F init)
{
    // An exception from the allocation is turned into a code here, on the calling thread and
    // before the loop starts.
    try {
        parts->resize(static_cast<size_t>(threads));
        for (P &r : *parts) init(r);
    } catch (...) {
        return err_report(950);
    }
    return 0;
}

// A thread's message-free failure as the command reports it.
int report(int code)
{
    // Called after the threads have finished, so a failure gets one message even if several
    // threads met it. Other codes, such as the break flag, pass through silently.
    if (code == 401 || code == 402 || code == 909 || code == 950) return err_report(code);
    return code;
}

}  // namespace

// ---- sample totals ---------------------------------------------------------------

int sample_totals(syntax_ctx *ctx, int touse, int wvar, double *sumw, int64_t *n)
{
    // Counts the observations and adds up their weights. Expression weights of 2, 0, missing and 3
    // give n of 2 and sumw of 5. The outputs are written only on success.
    const fv_sample s = fv_sample_of(ctx, touse, wvar);
    const split p = plan(s, fv_sample_parallel_safe(s));
    struct alignas(64) part {
        int rc = 0;
        int64_t n = 0;
        neumaier_sum w;
    };
    std::vector<part> parts;
    if (int rc = make_parts(&parts, p.threads, [](part &) {})) return rc;
    // Weights from an expression are checked in the loop; those read beside a flag variable are
    // taken as they are, so a zero weight there still counts in n.
    const bool check = s.touse <= 0 && s.weighted;
    const uint8_t kind = s.weight_kind;
    auto body = [&](int t) {
        part &r = parts[static_cast<size_t>(t)];
        fv_sample_reader rd;
        if ((r.rc = rd.open(s, p.threads > 1))) return;
        uint8_t in[fv_sample_reader::BLOCK];
        double w[fv_sample_reader::BLOCK];
        for (int64_t lo = p.lo(t), end = p.hi(t); lo < end; lo += fv_sample_reader::BLOCK) {
            const int nb = static_cast<int>(end - lo < fv_sample_reader::BLOCK ? end - lo : fv_sample_reader::BLOCK);
            rd.load(lo, nb, in, w);
            if (poll_break(t, nb)) {
                r.rc = interp.break_flag;
                return;
            }
            for (int i = 0; i < nb; ++i) {
                if (!in[i]) continue;
                if (!check) {
                    ++r.n;
                    if (s.weighted) r.w.add(w[i]);
                    else r.w.s += 1;
                    continue;
                }
                const double x = w[i];
                if (is_missing(x) || x == 0) continue;
                // The sign is tested before the fraction, so a frequency weight of -1.5 gives 402
                // and not 401. Only WEIGHT_IW admits negative weights.
                if (kind != WEIGHT_IW && x < 0) {
                    r.rc = 402;
                    return;
                }
                if (kind == WEIGHT_FW && x != std::trunc(x)) {
                    r.rc = 401;
                    return;
                }
                ++r.n;
                r.w.add(x);
            }
        }
    };
    run_threads(p, body);
    int64_t count = 0;
    neumaier_sum total;
    // The parts are visited in thread order, so the lowest-numbered thread that failed decides the
    // code returned.
    for (const part &r : parts) {
        if (r.rc) return report(r.rc);
        count += r.n;
        total.add(r.w);
    }
    *n = count;
    *sumw = total.value();
    return 0;
}

// ---- means of the continuous variables -----------------------------------------------------

int svar_means(syntax_ctx *ctx, fvlist *fv, int touse, int wvar, double sumw, int nvars, double *work)
{
    // Sets the means of the first nvars variables of the list, dividing by the caller's sumw. work
    // needs room for 2 * nvars values, the raw sums and then their corrections: with nvars 3,
    // variable 1 lands in work[1] and work[4].
    if (nvars <= 0) return 0;
    const fv_sample s = fv_sample_of(ctx, touse, wvar);
    const split p = plan(s, fv_sample_parallel_safe(s));
    struct alignas(64) part {
        int rc = 0;
        std::vector<neumaier_sum> sums;
    };
    std::vector<part> parts;
    if (int rc = make_parts(&parts, p.threads, [&](part &r) { r.sums.resize(static_cast<size_t>(nvars)); }))
        return rc;
    auto body = [&](int t) {
        part &r = parts[static_cast<size_t>(t)];
        fv_sample_reader rd;
        if ((r.rc = rd.open(s, p.threads > 1))) return;
        constexpr int B = fv_sample_reader::BLOCK;
        uint8_t in[B];
        double w[B], x[B];
        for (int64_t lo = p.lo(t), end = p.hi(t); lo < end; lo += B) {
            const int nb = static_cast<int>(end - lo < B ? end - lo : B);
            rd.load(lo, nb, in, w);
            if (poll_break(t, nb * nvars)) {
                r.rc = interp.break_flag;
                return;
            }
            for (int v = 0; v < nvars; ++v) {
                fv_svar_values(fv->svars[v], lo, lo + nb - 1, x);
                neumaier_sum &acc = r.sums[static_cast<size_t>(v)];
                for (int i = 0; i < nb; ++i) {
                    if (!in[i]) continue;
                    const double y = s.weighted ? x[i] * w[i] : x[i];
                    // With a flag variable the values are added without a missing test, so the
                    // flag is expected to exclude such observations already. Otherwise a missing
                    // product is left out for this variable alone.
                    if (s.touse > 0 || !is_missing(y)) acc.add(y);
                }
            }
        }
    };
    run_threads(p, body);
    // The codes of all parts are checked before the first result is stored, so a failed pass
    // changes neither work nor the means.
    for (const part &r : parts)
        if (r.rc) return report(r.rc);
    for (int v = 0; v < nvars; ++v) {
        neumaier_sum total;
        for (const part &r : parts) total.add(r.sums[static_cast<size_t>(v)]);
        work[v] = total.s;
        work[nvars + v] = total.c;
        fv->svars[v]->mean = total.value() / sumw;
    }
    return 0;
}

// ---- means and sums of the design columns ---------------------------------------------------

namespace {

template <bool Compensated>
int means_run(syntax_ctx *ctx, fvlist *fv, int touse, int wvar)
{
    // A block is evaluated for all columns first and summed afterwards, because whether an
    // observation counts can depend on every column.
    const int ncols = fv->n_ivars;
    const fv_sample s = fv_sample_of(ctx, touse, wvar);
    const split p = plan(s, fv_sample_parallel_safe(s));
    constexpr int B = 256;
    struct alignas(64) part {
        int rc = 0;
        int64_t n = 0;
        double wsum = 0;
        std::vector<double> s, c;      // sums and corrections per column
        std::vector<double> cols;      // B values per column
    };
    std::vector<part> parts;
    if (int rc = make_parts(&parts, p.threads, [&](part &r) {
            r.s.assign(static_cast<size_t>(ncols), 0);
            r.c.assign(static_cast<size_t>(ncols), 0);
            r.cols.resize(static_cast<size_t>(ncols) * B);
        }))
        return rc;
    auto body = [&](int t) {
        part &r = parts[static_cast<size_t>(t)];
        fv_sample_reader rd;
        if ((r.rc = rd.open(s, p.threads > 1))) return;
        uint8_t in[B];
        double w[B];
        for (int64_t lo = p.lo(t), end = p.hi(t); lo < end; lo += B) {
            const int nb = static_cast<int>(end - lo < B ? end - lo : B);
            rd.load(lo, nb, in, w);
            if (poll_break(t, nb * ncols)) {
                r.rc = interp.break_flag;
                return;
            }
            for (int j = 0; j < ncols; ++j)
                fvlist_column_values(fv, j, lo, lo + nb - 1, &r.cols[static_cast<size_t>(j) * B], false);
            // The observations that count: with the if and weight path, one
            // with a missing (weighted) value in any column is dropped.
            for (int j = 0; j < ncols && s.weighted; ++j) {
                double *c = &r.cols[static_cast<size_t>(j) * B];
                for (int i = 0; i < nb; ++i) c[i] *= w[i];
            }
            // in[] is shared by the columns, so an observation cleared here is missing from the
            // count, the weight sum and each column's sum. That lets one divisor W serve all the
            // means.
            if (s.touse <= 0)
                for (int j = 0; j < ncols; ++j) {
                    const double *c = &r.cols[static_cast<size_t>(j) * B];
                    for (int i = 0; i < nb; ++i)
                        if (is_missing(c[i])) in[i] = 0;
                }
            for (int i = 0; i < nb; ++i)
                if (in[i]) {
                    ++r.n;
                    if (s.weighted) r.wsum += w[i];
                }
            // Each column's sum takes the observations in order.
            for (int j = 0; j < ncols; ++j) {
                const double *c = &r.cols[static_cast<size_t>(j) * B];
                double sj = r.s[static_cast<size_t>(j)], cj = r.c[static_cast<size_t>(j)];
                for (int i = 0; i < nb; ++i) {
                    if (!in[i]) continue;
                    const double x = c[i];
                    if constexpr (Compensated) {
                        // Both error terms, then the one the magnitudes choose:
                        // a select rather than a branch.
                        const double tj = sj + x;
                        // With sj at 1e16 and x at 1 the sum rounds back to 1e16, and big_s
                        // recovers the lost 1 for cj. With the two values swapped, big_x recovers
                        // it. The parentheses matter: regrouped, the terms would cancel to 0.
                        const double big_s = (sj - tj) + x, big_x = (x - tj) + sj;
                        cj += std::fabs(sj) >= std::fabs(x) ? big_s : big_x;
                        sj = tj;
                    } else {
                        sj += x;
                    }
                }
                r.s[static_cast<size_t>(j)] = sj;
                r.c[static_cast<size_t>(j)] = cj;
            }
        }
    };
    run_threads(p, body);
    int64_t N = 0;
    double W = 0;
    std::vector<neumaier_sum> sums(static_cast<size_t>(ncols));
    for (const part &r : parts) {
        if (r.rc) return report(r.rc);
        N += r.n;
        W += s.weighted ? r.wsum : static_cast<double>(r.n);
        for (int j = 0; j < ncols; ++j) {
            // A part's correction is folded into its sum before the parts are joined. In the plain
            // variant the corrections stay 0, so v is just the sum.
            const double v = r.s[static_cast<size_t>(j)] + r.c[static_cast<size_t>(j)];
            if constexpr (Compensated) sums[static_cast<size_t>(j)].add(v);
            else sums[static_cast<size_t>(j)].s += v;
        }
    }
    // With no weight in total the count becomes 0 too, and the means are stored as 0 instead of
    // dividing by zero.
    if (W == 0) N = 0;
    // With sums_only the mean fields receive the sums: 30 over a W of 10 is stored as 30 instead
    // of 3. freq and row_freq take the undivided sum in both cases.
    const double divisor = fv->sums_only ? 1 : W;
    for (int j = 0; j < ncols; ++j) {
        const fv_ivar *col = fv->ivars[j];
        const double sum = sums[static_cast<size_t>(j)].value();
        const double mean = N == 0 ? 0 : sum / divisor;
        switch (col->term->kind) {
        case FVT_VAR: static_cast<fv_svar *>(col->term->record)->mean = mean; break;
        case FVT_FACTOR: {
            auto *f = static_cast<fv_fvar *>(col->term->record);
            if (f->means) f->means[col->level] = mean;
            if (f->freq) f->freq[col->level] = sum;
            break;
        }
        case FVT_ITERM: {
            auto *it = static_cast<fv_iterm *>(col->term->record);
            if (it->row_sum) it->row_sum[col->level] = mean;
            if (it->row_freq) it->row_freq[col->level] = sum;
            break;
        }
        default: break;
        }
    }
    // Reached only on success, so after a failed pass the list keeps its earlier totals.
    fv->n_obs = N;
    fv->sum_weights = W;
    return 0;
}

template <bool Compensated>
int means(syntax_ctx *ctx, fvlist *fv, int touse, int wvar)
{
    // Without columns no pass is made, and n_obs and sum_weights stay as they were.
    if (fv->n_ivars == 0) return interp.break_flag;
    // Loaded once on the calling thread, before the loop evaluates any operator.
    if (fv->has_tsop)
        if (int rc = ts_load_tsset()) return rc;
    // The setting is changed for this pass alone and put back whether means_run returns 0 or an
    // error code.
    const uint8_t saved = fv->ignore_omitted;
    fv->ignore_omitted = 1;
    const int rc = means_run<Compensated>(ctx, fv, touse, wvar);
    fv->ignore_omitted = saved;
    return rc;
}

}  // namespace

int fvlist_means(syntax_ctx *ctx, fvlist *fv, int touse, int wvar) { return means<true>(ctx, fv, touse, wvar); }

int fvlist_means_plain(syntax_ctx *ctx, fvlist *fv, int touse, int wvar)
{
    // The same pass without correction terms, so its results can differ from those of fvlist_means
    // by rounding.
    return means<false>(ctx, fv, touse, wvar);
}
