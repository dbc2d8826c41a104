// The group loops of the panel sums; see ml_bysums.h.
#include "kernel/estimation/ml/ml_bysums.h"

#include <algorithm>
#include <new>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/ml_env.h"
#include "kernel/estimation/ml/ml_threads.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Values at or above this bound count as missing. The tests are written as "not below", so a NaN
// counts as missing too.
constexpr double MISS = 0x1p1023;
constexpr size_t SPARE = 33;   // 264 spare bytes behind every per-thread buffer

double by_value(int var, int64_t obs) { return expr_cell_number(var, obs); }

// One group's running sums and the observation step of both forms.
struct group_acc {
    const ml_bysum_spec *sp;
    ml_columns ca, cc;
    // x1 and x2 hold the current observation's row for each equation; v1 and v2 are the group's
    // sums of those rows times b and c.
    std::vector<double> x1, x2, v1, v2;
    double d = 0.0;
    // Set once an observation of the current group is complete; start clears it.
    bool contributed = false;
    // Not cleared by start: it gathers over all the groups this accumulator sees.
    bool missing = false;

    int open(const ml_bysum_spec &s)
    {
        sp = &s;
        // s.a and s.c count the constant, so one column fewer is opened when the equation has one.
        ca.open(s.ctx, 0, s.cons_a ? s.a - 1 : s.a);
        cc.open(s.ctx, s.a, s.cons_c ? s.c - 1 : s.c);
        try {
            x1.assign(static_cast<size_t>(s.a) + SPARE, 0.0);
            x2.assign(static_cast<size_t>(s.c) + SPARE, 0.0);
            v1.assign(static_cast<size_t>(s.a) + SPARE, 0.0);
            v2.assign(static_cast<size_t>(s.c) + SPARE, 0.0);
        } catch (const std::bad_alloc &) {
            return 909;
        }
        // The constant's place is the last of the row. It is set once here and not again per
        // observation, so fetch must leave it alone.
        if (s.cons_a) x1[s.a - 1] = 1.0;
        if (s.cons_c) x2[s.c - 1] = 1.0;
        return 0;
    }
    void start()
    {
        // Only the entries in use are cleared; the spare ones are not part of any sum.
        std::fill(v1.begin(), v1.begin() + sp->a, 0.0);
        std::fill(v2.begin(), v2.begin() + sp->c, 0.0);
        d = 0.0;
        contributed = false;
    }
    // A sample observation that passed the if condition.
    void step(int64_t obs)
    {
        bool complete = ca.fetch(obs, x1.data());
        if (complete && sp->c) complete = cc.fetch(obs, x2.data());
        double a = expr_cell_number(sp->a_var, obs);
        // A missing a adds nothing to d, but the observation still enters v1 and v2 and does not
        // raise the missing flag.
        if (!(a < MISS)) a = 0.0;
        const double w = ml_weight_value(sp->wvar, obs);
        const double b = expr_cell_number(sp->b_var, obs);
        // Stays 1 in the one-equation form, so the test below passes for c.
        double c = 1.0;
        if (sp->c) c = expr_cell_number(sp->c_var, obs);
        // An incomplete observation is left out of d as well as of the vectors, so both always
        // cover the same observations.
        if (!(complete && w < MISS && b < MISS && c < MISS)) {
            missing = true;
            return;
        }
        // The weight enters d only. Two observations with a = 1 and 2, w = 1, b = 1 and x = 3 and
        // 4 give d = 3 and v = 7, and finish then adds 3 * 49 = 147.
        d += a * w;
        for (int j = 0; j < sp->a; ++j) v1[j] += b * x1[j];
        for (int j = 0; j < sp->c; ++j) v2[j] += c * x2[j];
        contributed = true;
    }
    // The end of a group: its outer product into H.
    void finish(double *H, int64_t st) const
    {
        if (!contributed) return;
        if (sp->c == 0) {
            // One equation: only the lower triangle is written, row r up to column r.
            for (int r = 0; r < sp->a; ++r) {
                const double dr = d * v1[r];
                double *h = H + r * st;
                for (int m = 0; m <= r; ++m) h[m] += dr * v1[m];
            }
        } else {
            // Two equations: the block is not symmetric, so all a by c entries are written.
            for (int r = 0; r < sp->a; ++r) {
                const double dr = d * v1[r];
                double *h = H + r * st;
                for (int m = 0; m < sp->c; ++m) h[m] += dr * v2[m];
            }
        }
    }
};

void zero_block(const ml_bysum_spec &s, double *H, int64_t st)
{
    // Clears exactly the entries finish adds to; the rest of H keeps what it held.
    for (int r = 0; r < s.a; ++r) std::fill(H + r * st, H + r * st + (s.c ? s.c : r + 1), 0.0);
}

bool passes_if(syntax_ctx *ctx, int64_t obs)
{
    // Any nonzero result passes.
    return !ctx->has_if || expr_eval_obs(ctx, ctx->if_expr, obs) != 0.0;
}

// One group of the table: list positions first..last.
struct group_span {
    // Inclusive positions in the list of kept observations, not observation numbers.
    int64_t first, last;
};

}  // namespace

int ml_bysum_serial(const ml_bysum_spec &spec, double *H, int64_t stride, bool *missing)
{
    zero_block(spec, H, stride);
    group_acc g;
    if (g.open(spec)) return err_report(909);
    const dsa_store *s = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_nobs(s));
    g.start();
    double here = N > 0 ? by_value(spec.by_var, 1) : 0.0;
    for (int64_t i = 1; i <= N; ++i) {
        // An observation outside the sample is not summed, but its by value below still counts
        // towards where groups end.
        if (dsa_get_byte(s, spec.sample_var, static_cast<uint64_t>(i)) != 0 && passes_if(spec.ctx, i)) {
            g.step(i);
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
        }
        // Looks one observation ahead to find the end of the group. The 0.0 after the last one is
        // never compared, because i == N is tested first.
        const double next = i < N ? by_value(spec.by_var, i + 1) : 0.0;
        if (i == N || next != here) {
            g.finish(H, stride);
            g.start();
        }
        here = next;
    }
    *missing = g.missing;
    return 0;
}

// Thread t's groups first_group..end_group-1 into its own block.
void mlmatbysum_par_body(const ml_bysum_spec *sp, const std::vector<int64_t> *list,
                         const std::vector<group_span> *groups, int64_t g0, int64_t g1, double *block,
                         int64_t bstride, uint8_t *missing, uint8_t *failed, int t, int32_t *poll_counter)
{
    group_acc g;
    // A failure is only flagged here; the caller reports it after the threads are done.
    if (g.open(*sp)) {
        *failed = 1;
        return;
    }
    for (int64_t q = g0; q < g1; ++q) {
        // Only thread 0 polls; the others stop when they see the break flag. The block is then
        // incomplete, and the caller polls again before it uses any block.
        if (t == 0) win_poll_counter(poll_counter, winpoll.pollrate[0]);
        if (interp.break_flag) break;
        g.start();
        const group_span &sp_q = (*groups)[static_cast<size_t>(q)];
        for (int64_t p = sp_q.first; p <= sp_q.last; ++p) g.step((*list)[static_cast<size_t>(p)]);
        g.finish(block, bstride);
    }
    *missing = g.missing ? 1 : 0;
}

// The three-variable form runs the same body: the accumulator keeps the
// second equation's vector when there is one.
void mlmatbysum_par3_body(const ml_bysum_spec *sp, const std::vector<int64_t> *list,
                          const std::vector<group_span> *groups, int64_t g0, int64_t g1, double *block,
                          int64_t bstride, uint8_t *missing, uint8_t *failed, int t, int32_t *poll_counter)
{
    mlmatbysum_par_body(sp, list, groups, g0, g1, block, bstride, missing, failed, t, poll_counter);
}

// False means the work was not done and the serial loop must do it; true means *rc holds the final
// result, an error included.
bool ml_bysum_par(const ml_bysum_spec &spec, double *H, int64_t stride, bool *missing, int *rc)
{
    if (par_processors() == 1) return false;
    // 2. The list of sample observations that pass the if condition, and
    // the run of equal by() values (over all observations) of each.
    const dsa_store *s = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_nobs(s));
    std::vector<int64_t> list, run;
    try {
        list.reserve(static_cast<size_t>(N));
        run.reserve(static_cast<size_t>(N));
        // Numbers the runs over all observations, kept or not. With by values 1 1 2 1 and the
        // third outside the sample, the kept runs are 0, 0, 2, so the last observation stays a
        // group of its own as in the serial loop.
        int64_t r = 0;
        double prev = 0.0;
        for (int64_t i = 1; i <= N; ++i) {
            const double v = by_value(spec.by_var, i);
            if (i > 1 && v != prev) ++r;
            prev = v;
            if (dsa_get_byte(s, spec.sample_var, static_cast<uint64_t>(i)) == 0 || !passes_if(spec.ctx, i)) continue;
            list.push_back(i);
            run.push_back(r);
        }
    } catch (const std::bad_alloc &) {
        *rc = err_report(909);
        return true;
    }
    const int64_t n = static_cast<int64_t>(list.size());
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(n, par_thresholds.MIN_ML, &chunk, &parallel);
    if (!parallel) {
        // The thread count is set back to the full number before the serial loop takes over.
        par.threads = par_processors();
        return false;
    }
    // 4. The group table.
    std::vector<group_span> groups;
    try {
        int64_t first = 0;
        for (int64_t p = 0; p < n; ++p) {
            if (interp_poll_break(winpoll.pollrate[0])) {
                *rc = 1;
                return true;
            }
            // The last position is tested first, so run[p + 1] is not read past the end.
            if (p == n - 1 || run[static_cast<size_t>(p + 1)] != run[static_cast<size_t>(p)]) {
                groups.push_back(group_span{first, p});
                first = p + 1;
            }
        }
    } catch (const std::bad_alloc &) {
        *rc = err_report(909);
        return true;
    }
    const int64_t G = static_cast<int64_t>(groups.size());
    // Asked again with the number of groups, since a group is never split between threads: many
    // observations in few groups may not be worth sharing out.
    par_partition(G, par_thresholds.MIN_MLGRP, &chunk, &parallel);
    const int T = par.threads;
    if (!parallel || T <= 1) {
        par.threads = par_processors();
        return false;
    }
    // 6. Whole groups to threads, balanced by their observations.
    std::vector<int64_t> start(static_cast<size_t>(T) + 1, 0);
    {
        const int64_t target = n / T;
        int64_t g = 0;
        for (int t = 0; t < T - 1; ++t) {
            start[static_cast<size_t>(t)] = g;
            int64_t count = 0;
            // Keeps at least one group for each later thread. Group sizes 5, 1, 1, 1 with T = 3
            // have target 2 and give start = 0, 1, 3, 4.
            while (g < G - (T - 1 - t)) {
                count += groups[static_cast<size_t>(g)].last - groups[static_cast<size_t>(g)].first + 1;
                ++g;
                if (count >= target) break;
            }
        }
        start[static_cast<size_t>(T) - 1] = g;
        start[static_cast<size_t>(T)] = G;
    }
    // 7. Per-thread blocks.
    const int64_t bstride = spec.c ? spec.c : spec.a;
    // Each thread adds into a block of its own, so no locking is needed on H.
    const size_t bsize = static_cast<size_t>(spec.a) * static_cast<size_t>(bstride) + SPARE;
    std::vector<std::vector<double>> blocks;
    // Bytes rather than vector<bool>, whose packed bits would be shared between threads writing
    // neighbouring flags.
    std::vector<uint8_t> miss(static_cast<size_t>(T), 0), failed(static_cast<size_t>(T), 0);
    try {
        blocks.resize(static_cast<size_t>(T));
        for (auto &b : blocks) b.assign(bsize, 0.0);
    } catch (const std::bad_alloc &) {
        par.threads = par_processors();
        *rc = err_report(909);
        return true;
    }
    // H is first touched here; the returns of false above leave the clearing to the serial loop.
    zero_block(spec, H, stride);
    int32_t poll_counter = 0;
    auto body = spec.c ? mlmatbysum_par3_body : mlmatbysum_par_body;
    ml_run_threads(T, [&](int t) {
        body(&spec, &list, &groups, start[static_cast<size_t>(t)], start[static_cast<size_t>(t) + 1],
             blocks[static_cast<size_t>(t)].data(), bstride, &miss[static_cast<size_t>(t)],
             &failed[static_cast<size_t>(t)], t, &poll_counter);
    });
    // After a break some groups were skipped, so the blocks are dropped without being added to H.
    if (interp_poll_break(winpoll.pollrate[0])) {
        *rc = 1;
        return true;
    }
    for (uint8_t f : failed)
        if (f) {
            *rc = err_report(909);
            return true;
        }
    int notes = 0;
    for (int t = 0; t < T; ++t) {
        const double *b = blocks[static_cast<size_t>(t)].data();
        for (int r = 0; r < spec.a; ++r) {
            // Adds the same entries that zero_block cleared. Blocks go in by thread number, so the
            // order of adding does not depend on which thread finished first.
            const int cols = spec.c ? spec.c : r + 1;
            for (int m = 0; m < cols; ++m) H[r * stride + m] += b[r * bstride + m];
        }
        notes += miss[static_cast<size_t>(t)];
    }
    *missing = notes > 0;
    *rc = 0;
    return true;
}

int ml_bysum_run(const ml_bysum_spec &spec, double *H, int64_t stride, bool *missing)
{
    *missing = false;
    int rc = 0;
    // The threaded route comes first and declines small jobs; the serial loop then starts from
    // scratch.
    if (ml_bysum_par(spec, H, stride, missing, &rc)) return rc;
    return ml_bysum_serial(spec, H, stride, missing);
}
