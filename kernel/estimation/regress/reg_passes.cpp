// The data passes of the linear-regression fits; see reg_passes.h.
#include "kernel/estimation/regress/reg_passes.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/vce/svy_design.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Computes residuals, sums of squares and score variables from coefficients that are already
// known. A reg_pass fixes where y, the regressors, the weight and the sample marker are read in
// the current dataset. Serial forms walk the range and test the marker, while parallel forms walk
// a reg_obs_list in contiguous pieces, each with its own slot, and merge the slots in piece order.
// The absorbed forms instead use the marker as an index from positions to observation numbers,
// sorted by group. Code 1 means Break and 909 means memory ran out.
constexpr double MISSING_VALUE = 0x1p1023;

// Variable numbers start at 1 and the store's type array at 0, hence var - 1.
double cell(int var, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
}

void put(int var, int64_t obs, double x)
{
    dsa_store *s = dsa_sys.cur;
    dsa_put_number(s, var, static_cast<uint64_t>(obs), s->typ[var - 1], x);
}

// Column 0 is y and 1..k are the regressors, whichever source is used. The plain test comes first,
// so a direct pass whose variables qualify also reads from the records; only the remaining passes
// go through cell or syn_value.
double x_of(const reg_pass &p, int j, int64_t obs)
{
    if (p.plain) {
        const char *rec = dsa_record(dsa_sys.cur, static_cast<uint64_t>(obs));
        return dsa_cell_number(static_cast<storage_type>(p.typ[static_cast<size_t>(j)]),
                               rec + p.off[static_cast<size_t>(j)]);
    }
    return p.direct ? cell(p.ctx->varlist[j], obs) : syn_value(p.ctx, j, obs);
}

double y_of(const reg_pass &p, int64_t obs) { return x_of(p, 0, obs); }

// The fitted value x'b (with the constant), for the raw form.
double fitted(const reg_pass &p, int64_t obs)
{
    double f = 0;
    if (p.plain) {
        const char *rec = dsa_record(dsa_sys.cur, static_cast<uint64_t>(obs));
        for (int j = 1; j <= p.k; ++j)
            f += dsa_cell_number(static_cast<storage_type>(p.typ[static_cast<size_t>(j)]),
                                 rec + p.off[static_cast<size_t>(j)]) *
                 p.b[j - 1];
    } else {
        for (int j = 1; j <= p.k; ++j) f += x_of(p, j, obs) * p.b[j - 1];
    }
    if (p.constant) f += p.b[p.k];
    return f;
}

// y - x'b. In deviation form (y - ybar) - (x - xbar)'b: the products of
// the slopes with the regressors' deviations, not with their values, so
// that a column far from zero costs no digits of the residual.
double residual(const reg_pass &p, int64_t obs)
{
    const double *c = p.centre, *lo = p.centre_lo;
    // The order of the two subtractions matters. With v = 10000003, c = 1e7 and lo = 1e-10, v - c
    // is exactly 3 and then loses 1e-10; adding lo to c first would round it away, since
    // neighbouring doubles near 1e7 lie about 2e-9 apart.
    auto dev = [&](double v, int j) { return lo ? (v - c[j]) - lo[j] : v - c[j]; };
    if (!p.plain) {
        if (!c) return y_of(p, obs) - fitted(p, obs);
        double f = 0;
        for (int j = 1; j <= p.k; ++j) f += dev(x_of(p, j, obs), j) * p.b[j - 1];
        return dev(y_of(p, obs), 0) - f;
    }
    // The record is located once per observation and the k + 1 cells are then read by offset,
    // which avoids a lookup for each column.
    const char *rec = dsa_record(dsa_sys.cur, static_cast<uint64_t>(obs));
    auto value = [&](int j) {
        return dsa_cell_number(static_cast<storage_type>(p.typ[static_cast<size_t>(j)]),
                               rec + p.off[static_cast<size_t>(j)]);
    };
    double f = 0;
    // The constant is not added here because the means already imply it. With y = 7, ybar = 5, x =
    // 3, xbar = 2 and a slope of 1.5, this gives 2 - 1.5 = 0.5; the raw form has the constant 5 -
    // 3 = 2 and gives 7 - 4.5 - 2 = 0.5 as well.
    if (c) {
        for (int j = 1; j <= p.k; ++j) f += dev(value(j), j) * p.b[j - 1];
        return dev(value(0), 0) - f;
    }
    for (int j = 1; j <= p.k; ++j) f += value(j) * p.b[j - 1];
    if (p.constant) f += p.b[p.k];
    return value(0) - f;
}

// An unweighted pass gets 1.0, so the loops that need a sum of weights can use the same code and
// obtain a count.
double weight(const reg_pass &p, int64_t obs) { return p.weight_var ? cell(p.weight_var, obs) : 1.0; }

bool in_sample(const reg_pass &p, int64_t obs) { return cell(p.marker_var, obs) != 0; }

// Observation at position pos of the absorbed layout.
int64_t at_pos(const reg_pass &p, int64_t pos) { return static_cast<int64_t>(cell(p.marker_var, pos)); }

// The serial loops poll once per run of 1024 observations, as 1024 polls
// would; true on Break.
bool poll_run(int64_t i)
{
    // Callers pass the offset from the first observation, so the poll falls on the first step and
    // then at 1024, 2048 and so on. The Break flag itself is read on each call.
    if ((i & 1023) == 0) win_poll_n(winpoll.pollrate[1], 1024);
    return interp.break_flag != 0;
}

// Polls for the calling thread: only thread 0 (the main thread) talks to
// the window system; every thread reads the Break flag.
bool stop(int thread, int32_t *counter)
{
    if (thread == 0) win_poll_counter(counter, winpoll.pollrate[1]);
    return interp.break_flag != 0;
}

// Evaluates u'Vu from the lower triangle alone: a diagonal term counts once and an off-diagonal
// one twice. Rows are matsize apart, not m. With u = (1, 3), V00 = 2, V10 = -0.5 and V11 = 0.25,
// the first row gives 2 and the second 3 * (0.75 - 1) = -0.75, so h = 1.25.
double leverage(const reg_pass &p, const double *V, const double *u, int m)
{
    const int64_t ms = ksettings.matsize;
    double h = 0;
    for (int a = 0; a < m; ++a) {
        double t = u[a] * V[a * ms + a];
        for (int c = 0; c < a; ++c) t += 2 * u[c] * V[a * ms + c];
        h += u[a] * t;
    }
    (void)p;
    return h;
}

// One HC score; *one set when the leverage reaches 1. In deviation form the
// leverage is that of the centred row, 1/N + (x - xbar)'V(x - xbar), which
// equals x'Vx of the raw row without its cancellation.
double hc_score(const reg_pass &p, const double *V, bool hc2, int64_t obs, double *u, bool *one)
{
    double h;
    // With a centre, V is read only in its leading k x k block, and the constant's share of the
    // leverage comes from inv_n. Both p.centre and p.inv_n must therefore be set together.
    if (p.centre) {
        for (int j = 1; j <= p.k; ++j) {
            u[j - 1] = x_of(p, j, obs) - p.centre[j];
            if (p.centre_lo) u[j - 1] -= p.centre_lo[j];
        }
        h = p.inv_n + leverage(p, V, u, p.k);
    } else {
        for (int j = 1; j <= p.k; ++j) u[j - 1] = x_of(p, j, obs);
        // The constant is a column of ones placed after the slopes, so the caller's array u needs
        // k + 1 entries.
        if (p.constant) u[p.k] = 1.0;
        h = leverage(p, V, u, p.k + (p.constant ? 1 : 0));
    }
    double e = residual(p, obs);
    const double w = weight(p, obs);
    // A frequency weight stands for repeated rows, each with the leverage of a single row, so h
    // stays as it is. Other weights scale the row itself, and its leverage grows by w.
    if (p.weight_var && !p.fweight) h *= w;
    // A leverage of one or more leaves nothing of the residual to scale. An
    // observation that the model fits exactly has a leverage of one that the
    // sums leave a rounding short of it; its residual is then rounding noise,
    // which 1 - h (squared under HC3) would blow up into the variance.
    constexpr double LEVERAGE_ONE = 1.0 - 1e-12;
    if (h >= LEVERAGE_ONE) {
        *one = true;
        return 0.0;
    }
    // With h = 0.75, HC2 divides the residual by sqrt(0.25) = 0.5 and HC3 by 0.25. The cutoff
    // above keeps the divisor from being zero or the root of a negative number.
    const double d = hc2 ? std::sqrt(1.0 - h) : 1.0 - h;
    if (p.weight_var) e *= w;
    return e / d;
}

// The shared state of one parallel list loop. Pieces write only to their own entries of sums, ones
// and rows, so no locking is needed. The flags are bytes because neighbouring entries of a
// vector<bool> share a word and could not be set from different threads at once.
struct list_job {
    const reg_pass *p;
    const reg_obs_list *list;
    std::vector<neumaier_sum> sums;
    std::vector<uint8_t> ones;
    std::vector<std::unique_ptr<double[]>> rows;
    const double *V = nullptr;
    bool hc2 = false;
    int score_var = 0;
    int what = 0;  // 0 rss, 1 residuals, 2 HC scores
};

void list_body(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    auto *j = static_cast<list_job *>(data);
    const reg_pass &p = *j->p;
    int32_t counter = 0;
    // The piece's sum stays local until its end: the pieces' slots share
    // cache lines.
    neumaier_sum sum = j->sums[static_cast<size_t>(piece)];
    for (int64_t i = lo; i < hi; ++i) {
        // The piece number doubles as the thread number, so piece 0 does the polling. After a
        // Break the remaining items are passed over without work: the sum is then partial and the
        // scores not yet reached stay unwritten. No code is returned from here.
        if (stop(piece, &counter)) continue;
        const int64_t obs = j->list->at(i);
        if (j->what == 0) {
            const double e = residual(p, obs);
            double q = e * e;
            if (p.weight_var) q *= weight(p, obs);
            sum.add(q);
        } else if (j->what == 1) {
            double e = residual(p, obs);
            if (p.weight_var) e *= weight(p, obs);
            put(j->score_var, obs, e);
        } else {
            bool one = false;
            put(j->score_var, obs, hc_score(p, j->V, j->hc2, obs, j->rows[static_cast<size_t>(piece)].get(), &one));
            if (one) j->ones[static_cast<size_t>(piece)] = 1;
        }
    }
    j->sums[static_cast<size_t>(piece)] = sum;
}

// Runs a list loop over the granted threads; 909 when the per-thread rows
// cannot be had.
int run_list(list_job &j)
{
    const int64_t n = j.list->size();
    int64_t chunk = n;
    bool parallel = false;
    par_partition(n, j.p->threshold, &chunk, &parallel);
    const int32_t T = parallel ? par.threads : 1;
    // Without a parallel grant the whole list is one piece, numbered 0, which therefore still
    // polls.
    if (!parallel) chunk = n;
    // Rounds up: 10 items in chunks of 4 make 3 pieces of 4, 4 and 2. The test of n also avoids
    // dividing by a chunk of zero when the list is empty.
    const int64_t pieces = n > 0 ? (n + chunk - 1) / chunk : 0;
    // The slots and rows are allocated before the loop starts, so that running out of memory
    // becomes a return code here and is not thrown inside a worker.
    try {
        j.sums.assign(static_cast<size_t>(pieces), neumaier_sum{});
        j.ones.assign(static_cast<size_t>(pieces), 0);
        if (j.what == 2)
            for (int64_t t = 0; t < pieces; ++t)
                j.rows.emplace_back(new double[static_cast<size_t>(j.p->k) + 1]);
    } catch (...) {
        return 909;
    }
    par_for_chunks(n, chunk, T, list_body, &j);
    return 0;
}

}  // namespace

// The marker and weight variables come from the global touse, so the sample must be marked before
// this call. The context and b are kept as pointers and must outlive the pass. The centre, its
// residue and inv_n are left unset, which means the raw form until the caller fills them in.
reg_pass reg_pass_make(const syntax_ctx *ctx, const double *b, int k, bool constant, bool direct)
{
    reg_pass p;
    p.ctx = ctx;
    p.b = b;
    p.k = k;
    p.constant = constant;
    p.direct = direct;
    p.marker_var = touse.touse_outcome_var;
    if (ctx->has_weight && touse.touse_weight_var > 0) {
        p.weight_var = touse.touse_weight_var;
        p.fweight = ctx->weight_kind == WEIGHT_FW;
    }
    p.threshold = direct ? par_thresholds.MIN_REG2IV : par_thresholds.MIN_REG2;
    const int64_t nobs = static_cast<int64_t>(dsa_nobs(dsa_sys.cur));
    // The range is cut to the dataset. When nothing remains, last is below first and the serial
    // loops do not run.
    p.first = ctx->first < 1 ? 1 : ctx->first;
    p.last = ctx->last > nobs ? nobs : ctx->last;
    // Plain variables are read straight from the records.
    if (direct || !(ctx->virtual_columns && ctx->fvlist)) {
        const dsa_store *s = dsa_sys.cur;
        // One column that fails the test turns the plain form off for the whole pass. The offsets
        // gathered up to then are left in place, but they are read only when plain is set. They
        // are copies, so a pass must be made anew if the record layout changes.
        bool ok = ctx->var_count > k;
        for (int j = 0; j <= k && ok; ++j) {
            const int v = ctx->varlist[j];
            ok = v > 0 && v <= static_cast<int>(s->K) && s->typ[v - 1] >= ST_DOUBLE;
            if (ok) {
                p.off.push_back(s->off[v - 1]);
                p.typ.push_back(s->typ[v - 1]);
            }
        }
        p.plain = ok;
    }
    return p;
}

namespace {

// The scan behind reg_sample_obs_list: each piece of the range lists its
// sample observations on its own; the pieces are then joined in order.
struct obs_list_job {
    int64_t first;
    int marker_var;
    std::vector<std::vector<int64_t>> *parts;
    std::vector<int64_t> *list;
    const std::vector<int64_t> *starts;
    std::vector<uint8_t> *failed;   // per piece: its list could not be had
};

void obs_list_scan(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    auto *j = static_cast<obs_list_job *>(data);
    std::vector<int64_t> &mine = (*j->parts)[static_cast<size_t>(piece)];
    // Reserving room for the full piece up front means the push_back calls below never allocate,
    // so this is the one place where memory can run out. The failure is recorded as a flag because
    // an exception must not leave the worker.
    try {
        mine.reserve(static_cast<size_t>(hi - lo));
    } catch (...) {
        (*j->failed)[static_cast<size_t>(piece)] = 1;
        return;
    }
    const dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[j->marker_var - 1];
    // Items count from 0 and observations from j->first: with first = 5, item 0 is observation 5.
    for (int64_t o = j->first + lo; o < j->first + hi; ++o)
        if (dsa_cell_number(t, dsa_cell_at(s, j->marker_var, static_cast<uint64_t>(o))) != 0) mine.push_back(o);
}

// Here the items are the pieces of the scan, run with a chunk of 1, so the piece number alone
// picks the part to copy. The destinations do not overlap, since starts holds the running total of
// the part sizes.
void obs_list_join(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    auto *j = static_cast<obs_list_job *>(data);
    (void)hi;
    (void)lo;
    std::vector<int64_t> &mine = (*j->parts)[static_cast<size_t>(piece)];
    if (!mine.empty())
        std::memcpy(j->list->data() + (*j->starts)[static_cast<size_t>(piece)], mine.data(),
                    mine.size() * sizeof(int64_t));
    // Swapping with an empty vector gives the memory back at once, where clear would keep the
    // capacity until all the parts are destroyed.
    std::vector<int64_t>().swap(mine);
}

}  // namespace

int64_t reg_sample_obs_list(std::vector<int64_t> &list, int64_t first, int64_t last, int marker_var)
{
    list.clear();
    if (last < first) return 0;
    const int64_t n = last - first + 1;
    int64_t chunk = n;
    bool parallel = false;
    if (par_processors() > 1) par_partition(n, par_thresholds.MIN_REG2, &chunk, &parallel);
    if (!parallel) {
        for (int64_t o = first; o <= last; ++o)
            if (cell(marker_var, o) != 0) list.push_back(o);
        return static_cast<int64_t>(list.size());
    }
    const int32_t T = par.threads;
    const int64_t pieces = (n + chunk - 1) / chunk;
    std::vector<std::vector<int64_t>> parts(static_cast<size_t>(pieces));
    std::vector<int64_t> starts(static_cast<size_t>(pieces), 0);
    std::vector<uint8_t> failed(static_cast<size_t>(pieces), 0);
    obs_list_job j{first, marker_var, &parts, &list, &starts, &failed};
    par_for_chunks(n, chunk, T, obs_list_scan, &j);
    for (uint8_t f : failed)
        if (f) {
            // Without room for the pieces' lists the observations are
            // listed in one pass.
            std::vector<std::vector<int64_t>>().swap(parts);
            for (int64_t o = first; o <= last; ++o)
                if (cell(marker_var, o) != 0) list.push_back(o);
            return static_cast<int64_t>(list.size());
        }
    // Parts of 3, 0 and 2 observations get the starts 0, 3 and 3 and a total of 5. The list must
    // have its final size before the join, because the threads copy straight into its storage.
    int64_t total = 0;
    for (int64_t k = 0; k < pieces; ++k) {
        starts[static_cast<size_t>(k)] = total;
        total += static_cast<int64_t>(parts[static_cast<size_t>(k)].size());
    }
    list.resize(static_cast<size_t>(total));
    par_for_chunks(pieces, 1, T, obs_list_join, &j);
    return total;
}

int64_t reg_sample_obs(reg_obs_list &s, const reg_pass &p)
{
    s.obs.clear();
    s.first = p.first;
    const int64_t range = p.last >= p.first ? p.last - p.first + 1 : 0;
    // When the unweighted count equals the length of the range, no observation is left out and the
    // numbers can be computed as first + i, which saves the list. A weighted sample is listed even
    // if it covers the range.
    s.whole = !p.ctx->has_weight && p.ctx->obs_count == range;
    if (s.whole) {
        s.n = range;
        return range;
    }
    s.n = reg_sample_obs_list(s.obs, p.first, p.last, p.marker_var);
    return s.n;
}

bool reg_pass_parallel(const reg_pass &p, int64_t n)
{
    // With a single processor the partitioner is not consulted.
    if (par_processors() == 1) return false;
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(n, p.threshold, &chunk, &parallel);
    return parallel;
}

namespace {

// The sums of reg_centre_residue: per piece, cols sums of w (x - centre)
// and the sum of w last.
struct residue_job {
    const reg_pass *p;
    const reg_obs_list *list;
    int cols;
    std::vector<std::vector<neumaier_sum>> sums;
};

// Column j of observation obs: the design columns, or further varlist
// columns read directly.
double column_of(const reg_pass &p, int j, int64_t obs)
{
    // The offsets of a plain pass cover only columns 0..k, so x_of must not be asked for a later
    // column.
    return j <= p.k ? x_of(p, j, obs) : cell(p.ctx->varlist[j], obs);
}

void residue_add(const reg_pass &p, int cols, int64_t obs, std::vector<neumaier_sum> &s)
{
    const double w = weight(p, obs);
    // p.centre must be set and hold at least cols entries. An existing centre_lo is ignored, as
    // the deviations measured here are what it is made from.
    for (int j = 0; j < cols; ++j) s[static_cast<size_t>(j)].add(w * (column_of(p, j, obs) - p.centre[j]));
    s[static_cast<size_t>(cols)].add(w);
}

void residue_body(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    auto *j = static_cast<residue_job *>(data);
    int32_t counter = 0;
    std::vector<neumaier_sum> &s = j->sums[static_cast<size_t>(piece)];
    for (int64_t i = lo; i < hi; ++i) {
        if (stop(piece, &counter)) continue;
        residue_add(*j->p, j->cols, j->list->at(i), s);
    }
}

}  // namespace

int reg_centre_residue(const reg_pass &p, const reg_obs_list *list, int cols, double *lo)
{
    std::vector<neumaier_sum> total;
    try {
        // The extra last entry holds the sum of the weights. While still zero, the vector also
        // serves as the initial value of each piece's sums.
        total.assign(static_cast<size_t>(cols) + 1, neumaier_sum{});
        if (list) {
            residue_job j{&p, list, cols, {}};
            const int64_t n = list->size();
            int64_t chunk = n;
            bool parallel = false;
            par_partition(n, p.threshold, &chunk, &parallel);
            const int32_t T = parallel ? par.threads : 1;
            if (!parallel) chunk = n;
            const int64_t pieces = n > 0 ? (n + chunk - 1) / chunk : 0;
            j.sums.assign(static_cast<size_t>(pieces), total);
            par_for_chunks(n, chunk, T, residue_body, &j);
            // Must come before the merge: after a Break the pieces have skipped items and their
            // sums are incomplete.
            if (interp.break_flag) return 1;
            for (const std::vector<neumaier_sum> &s : j.sums)
                for (int c = 0; c <= cols; ++c) total[static_cast<size_t>(c)].add(s[static_cast<size_t>(c)].value());
        } else {
            for (int64_t o = p.first; o <= p.last; ++o) {
                if (poll_run(o - p.first)) return 1;
                if (in_sample(p, o)) residue_add(p, cols, o, total);
            }
        }
    } catch (...) {
        return 909;
    }
    const double W = total[static_cast<size_t>(cols)].value();
    // For the values 3, 3 and 4 with a centre of 3.33, the deviations sum to 0.01 and lo is 0.01 /
    // 3 = 0.00333, so centre and lo together give 3.33333. A sample without positive total weight
    // gets zeros, not a division by zero.
    for (int c = 0; c < cols; ++c) lo[c] = W > 0 ? total[static_cast<size_t>(c)].value() / W : 0.0;
    return 0;
}

int reg_rss(const reg_pass &p, double *out)
{
    neumaier_sum s;
    for (int64_t o = p.first; o <= p.last; ++o) {
        // A Break returns before *out is written, so the caller's value is left as it was.
        if (poll_run(o - p.first)) return 1;
        if (!in_sample(p, o)) continue;
        const double e = residual(p, o);
        double q = e * e;
        if (p.weight_var) q *= weight(p, o);
        s.add(q);
    }
    *out = s.value();
    return 0;
}

int reg_rss_par(const reg_pass &p, const reg_obs_list &list, double *out)
{
    list_job j{&p, &list, {}, {}, {}};
    if (int rc = run_list(j)) return rc;
    neumaier_sum total;
    for (const neumaier_sum &s : j.sums) total.add(s.value());
    *out = total.value();
    return 0;
}

int reg_write_residuals(const reg_pass &p, int score_var)
{
    for (int64_t o = p.first; o <= p.last; ++o) {
        if (poll_run(o - p.first)) return 1;
        // Observations outside the sample keep what score_var already held.
        if (!in_sample(p, o)) continue;
        double e = residual(p, o);
        if (p.weight_var) e *= weight(p, o);
        put(score_var, o, e);
    }
    return 0;
}

int reg_write_residuals_par(const reg_pass &p, const reg_obs_list &list, int score_var)
{
    list_job j{&p, &list, {}, {}, {}};
    j.what = 1;
    j.score_var = score_var;
    if (int rc = run_list(j)) return rc;
    return interp.break_flag ? 1 : 0;
}

int reg_hc_scores(const reg_pass &p, const double *V, bool hc2, int score_var, bool *lev_one)
{
    // One working row serves the whole serial loop, with room for the constant after the k
    // regressors.
    std::vector<double> u(static_cast<size_t>(p.k) + 1);
    for (int64_t o = p.first; o <= p.last; ++o) {
        if (poll_run(o - p.first)) return 1;
        if (!in_sample(p, o)) continue;
        bool one = false;
        put(score_var, o, hc_score(p, V, hc2, o, u.data(), &one));
        // The flag is only ever raised here, never cleared, so the caller must set it to false
        // beforehand.
        if (one) *lev_one = true;
    }
    return 0;
}

int reg_hc_scores_par(const reg_pass &p, const reg_obs_list &list, const double *V, bool hc2,
                      int score_var, bool *lev_one)
{
    list_job j{&p, &list, {}, {}, {}};
    j.what = 2;
    j.V = V;
    j.hc2 = hc2;
    j.score_var = score_var;
    if (int rc = run_list(j)) return rc;
    int ones = 0;
    // Each piece's flag is 0 or 1, so the sum counts the pieces that met a leverage of one.
    for (uint8_t f : j.ones) ones += f;
    if (ones > 0) *lev_one = true;
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}

// ---- the position loops of absorbed fits -----------------------------------------------------

int reg_tss_slice(const reg_pass &p, int64_t from, int64_t to, double centre, int thread, double *out)
{
    int32_t counter = 0;
    double s = 0;
    for (int64_t pos = from; pos < to; ++pos) {
        if (stop(thread, &counter)) return 1;
        // The marker holds an observation number at this position, not a yes or no, so the
        // in_sample test has no place in these loops.
        const int64_t o = at_pos(p, pos);
        const double d = y_of(p, o) - centre;
        s += p.weight_var ? weight(p, o) * d * d : d * d;
    }
    *out = s;
    return 0;
}

namespace {

// The start of the group holding position pos (positions 1..N).
int64_t group_start(const reg_pass &p, int absorb_var, int64_t pos)
{
    svy_group_state st;
    svy_group_value(absorb_var, -at_pos(p, pos), &st);
    // A slice can begin in the middle of a group, so the walk goes back until the previous
    // position belongs to another group. The bound s > 1 keeps it within positions 1..N.
    int64_t s = pos;
    while (s > 1 && svy_group_value(absorb_var, at_pos(p, s - 1), &st)) --s;
    return s;
}

// The end (exclusive) of the group that starts at start.
int64_t group_end(const reg_pass &p, int absorb_var, int64_t start, int64_t N)
{
    svy_group_state st;
    svy_group_value(absorb_var, -at_pos(p, start), &st);
    // Starting one past the first member gives each group at least one position, which guarantees
    // that the loop in for_groups moves forward.
    int64_t e = start + 1;
    while (e <= N && svy_group_value(absorb_var, at_pos(p, e), &st)) ++e;
    return e;
}

// Calls fn with the whole group [g, e) and the part of it [a, z) that lies in the slice. With
// groups at 1-4 and 5-9, the slice [3, 7) yields (1, 5, 3, 5) and (5, 10, 5, 7). Neighbouring
// slices thus both form the means of a split group from all its members, yet each position is
// summed or written by one slice only.
template <class Fn>
int for_groups(const reg_pass &p, int absorb_var, int64_t N, int64_t from, int64_t to, int thread, Fn fn)
{
    int32_t counter = 0;
    // An empty slice must leave before group_start, which would read the marker at from.
    if (from >= to) return 0;
    int64_t g = group_start(p, absorb_var, from);
    while (g < to) {
        if (stop(thread, &counter)) return 1;
        const int64_t e = group_end(p, absorb_var, g, N);
        if (int rc = fn(g, e, from > g ? from : g, to < e ? to : e)) return rc;
        g = e;
    }
    return 0;
}

}  // namespace

int reg_absorb_rss_slice(const reg_pass &p, int absorb_var, int64_t N, int64_t from, int64_t to, int thread,
                         double *out)
{
    neumaier_sum total;
    const int rc = for_groups(p, absorb_var, N, from, to, thread, [&](int64_t g, int64_t e, int64_t a, int64_t z) {
        neumaier_sum sr, sw;
        for (int64_t pos = g; pos < e; ++pos) {
            const int64_t o = at_pos(p, pos);
            const double w = weight(p, o);
            sr.add(w * -residual(p, o));
            sw.add(w);
        }
        // Taking out the group's mean also removes the constant and the absorbed effect. Residuals
        // of 1, 2 and 6 with equal weights have the mean 3 and add 4 + 1 + 9 = 14; a slice holding
        // only the first two adds 5. A group of one adds 0. The group's weights must not sum to
        // zero.
        const double rbar = sr.value() / sw.value();
        for (int64_t pos = a; pos < z; ++pos) {
            const int64_t o = at_pos(p, pos);
            const double d = -residual(p, o) - rbar;
            total.add(weight(p, o) * d * d);
        }
        return 0;
    });
    *out = total.value();
    return rc;
}

int reg_absorb_scores_slice(const reg_pass &p, int absorb_var, int score_var, int64_t N, int64_t from,
                            int64_t to, int thread, double *xbar)
{
    // The caller supplies xbar as scratch space of k + 1 doubles, overwritten for each group, so
    // threads must not share it.
    return for_groups(p, absorb_var, N, from, to, thread, [&](int64_t g, int64_t e, int64_t a, int64_t z) {
        const int m = p.k;
        std::vector<neumaier_sum> sums(static_cast<size_t>(m) + 1);
        neumaier_sum sw;
        for (int64_t pos = g; pos < e; ++pos) {
            const int64_t o = at_pos(p, pos);
            const double w = weight(p, o);
            sums[0].add(w * y_of(p, o));
            for (int j = 1; j <= m; ++j) sums[static_cast<size_t>(j)].add(w * x_of(p, j, o));
            sw.add(w);
        }
        const double W = sw.value();
        for (int j = 0; j <= m; ++j) xbar[j] = sums[static_cast<size_t>(j)].value() / W;
        // A mean held in a double misses the group's exact mean by up to
        // half a unit in its last place, which every score of the group
        // would carry: a second pass finds what it misses, and the scores
        // take the deviations from the exact means.
        std::vector<neumaier_sum> miss(static_cast<size_t>(m) + 1);
        for (int64_t pos = g; pos < e; ++pos) {
            const int64_t o = at_pos(p, pos);
            const double w = weight(p, o);
            miss[0].add(w * (y_of(p, o) - xbar[0]));
            for (int j = 1; j <= m; ++j) miss[static_cast<size_t>(j)].add(w * (x_of(p, j, o) - xbar[j]));
        }
        std::vector<double> lo(static_cast<size_t>(m) + 1);
        for (int j = 0; j <= m; ++j) lo[static_cast<size_t>(j)] = miss[static_cast<size_t>(j)].value() / W;
        for (int64_t pos = a; pos < z; ++pos) {
            const int64_t o = at_pos(p, pos);
            double s = 0;
            // As in residual, the rounded mean is subtracted first and the small correction
            // second. The result is x'b - y within the group, opposite in sign to what
            // reg_write_residuals stores.
            for (int j = 1; j <= m; ++j) s += ((x_of(p, j, o) - xbar[j]) - lo[static_cast<size_t>(j)]) * p.b[j - 1];
            s -= (y_of(p, o) - xbar[0]) - lo[0];
            if (p.weight_var) s *= weight(p, o);
            put(score_var, o, s);
        }
        return 0;
    });
}

namespace {

// The shared state of one loop over positions. The two sums of squares return through slots, while
// the scores go to the dataset and use vecs only as each piece's xbar.
struct pos_job {
    const reg_pass *p;
    int what;  // 0 tss, 1 absorbed rss, 2 absorbed scores
    int absorb_var = 0, score_var = 0;
    int64_t N = 0;
    double centre = 0;
    std::vector<double> slots;
    std::vector<int> codes;
    std::vector<std::vector<double>> vecs;
};

void pos_body(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    auto *j = static_cast<pos_job *>(data);
    const size_t t = static_cast<size_t>(piece);
    // Items are positions 1..N: item i is position i + 1.
    const int64_t from = lo + 1, to = hi + 1;
    int rc;
    if (j->what == 0) rc = reg_tss_slice(*j->p, from, to, j->centre, piece, &j->slots[t]);
    else if (j->what == 1) rc = reg_absorb_rss_slice(*j->p, j->absorb_var, j->N, from, to, piece, &j->slots[t]);
    else rc = reg_absorb_scores_slice(*j->p, j->absorb_var, j->score_var, j->N, from, to, piece, j->vecs[t].data());
    // Unlike the list loops, a slice stops at once on Break and says so in its return value, which
    // is kept per piece.
    j->codes[t] = rc;
}

int run_positions(pos_job &j)
{
    const int64_t n = j.N;
    int64_t chunk = n;
    bool parallel = false;
    if (par_processors() > 1) par_partition(n, j.p->threshold, &chunk, &parallel);
    const int32_t T = parallel ? par.threads : 1;
    if (!parallel) chunk = n;
    const int64_t pieces = n > 0 ? (n + chunk - 1) / chunk : 0;
    try {
        // Slots start at zero, so a slice that stops before writing its result adds nothing to the
        // total.
        j.slots.assign(static_cast<size_t>(pieces), 0.0);
        j.codes.assign(static_cast<size_t>(pieces), 0);
        if (j.what == 2) j.vecs.assign(static_cast<size_t>(pieces), std::vector<double>(static_cast<size_t>(j.p->k) + 1));
    } catch (...) {
        return 909;
    }
    par_for_chunks(n, chunk, T, pos_body, &j);
    // The first nonzero code in piece order is returned. The flag is then tested once more, so a
    // Break raised after the slices had finished is still reported.
    for (int rc : j.codes)
        if (rc) return rc;
    return interp.break_flag ? 1 : 0;
}

// run_positions, then the sum of its pieces' slots in piece order into *out
// (set whatever the code).
int run_positions_total(pos_job &j, double *out)
{
    const int rc = run_positions(j);
    double s = 0;
    for (double v : j.slots) s += v;
    *out = s;
    return rc;
}

}  // namespace

int reg_tss_about(const reg_pass &p, int64_t N, double centre, double *out)
{
    pos_job j{&p, 0};
    j.N = N;
    j.centre = centre;
    return run_positions_total(j, out);
}

int reg_absorb_rss(const reg_pass &p, int absorb_var, int64_t N, double *out)
{
    pos_job j{&p, 1};
    j.N = N;
    j.absorb_var = absorb_var;
    return run_positions_total(j, out);
}

int reg_absorb_scores(const reg_pass &p, int absorb_var, int score_var, int64_t N)
{
    pos_job j{&p, 2};
    j.N = N;
    j.absorb_var = absorb_var;
    j.score_var = score_var;
    return run_positions(j);
}
