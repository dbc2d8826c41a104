// The sweep inverse: see the header.
#include "kernel/kavu/vm/kv_invsym.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <vector>

#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/team_barrier.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/matrix/matfn/mat_sweep.h"

namespace {

constexpr int32_t POLL = 1000;

enum : uint8_t { NOT_SWEPT = 0, SWEPT = 1, DROPPED = 2 };

struct sweep_work {
    double *a;
    int64_t n;
    uint8_t *status;

    double &stored(int64_t x, int64_t y) { return a[x * n + y]; }
    // Element (x, y) of the full matrix: the lower triangle is the stored
    // upper one, negated when exactly one of the two columns is swept.
    double full(int64_t x, int64_t y)
    {
        if (x <= y) return a[x * n + y];
        const double v = a[y * n + x];
        return (status[x] == SWEPT) != (status[y] == SWEPT) ? -v : v;
    }
};

bool broke()
{
    if (!interp_poll_break(POLL)) return false;
    kv_vm.error_word = 1;
    return true;
}

// Rows of the upper triangle below which the pivot sweeps stay on one
// thread, per thread.
constexpr int64_t MIN_ROWS = 32;

#if defined(__x86_64__) && defined(__GNUC__)
#define INVSYM_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define INVSYM_CLONES
#endif

// Row j's part of a pivot sweep: stored (j, l) -= (full (p, l)) x b for l
// from j on, l != p, with rowp[l] = full (p, l).
INVSYM_CLONES void sweep_row(double *aj, const double *rowp, double b, int64_t j, int64_t p, int64_t n)
{
    if (p < j) {
        for (int64_t l = j; l < n; ++l) aj[l] -= rowp[l] * b;
        return;
    }
    for (int64_t l = j; l < p; ++l) aj[l] -= rowp[l] * b;
    for (int64_t l = p + 1; l < n; ++l) aj[l] -= rowp[l] * b;
}

// The steps' plan, the same on every thread: each thread keeps its own
// copy of the column statuses and of the place in the order vector and
// chooses every pivot itself from the diagonal as the last step left it,
// so all choose alike; each writes only the rows it owns.
struct sweep_thread {
    sweep_work w;             // the matrix, with this thread's statuses
    const double *tol;
    const int64_t *order;
    int64_t next_order = 0;
    int64_t lo = 0, hi = 0;   // the rows it owns
    bool owns(int64_t j) const { return j >= lo && j < hi; }
};

enum class step_kind : uint8_t { SWEEP, DROP, DONE };

// The pivot of step s: the next of the order vector, else the column not
// yet swept with the largest diagonal (the first on ties), or column s
// when pivots are not chosen; DROP when its diagonal has fallen below its
// tolerance. diag: the diagonal as the last sweep left it.
step_kind choose_pivot(sweep_thread &t, const double *diag, int64_t s, int64_t *pivot)
{
    sweep_work &w = t.w;
    const int64_t n = w.n;
    int64_t p;
    if (!sweep_cfg.choose) {
        p = s;
    } else if (t.order && t.order[t.next_order] >= 0) {
        p = t.order[t.next_order++];
    } else {
        p = -1;
        for (int64_t k = 0; k < n; ++k)
            if (w.status[k] == NOT_SWEPT && (p < 0 || diag[k] > diag[p])) p = k;
        if (p < 0) return step_kind::DONE;
    }
    *pivot = p;
    if (diag[p] < t.tol[p]) {
        w.status[p] = DROPPED;
        return step_kind::DROP;
    }
    return step_kind::SWEEP;
}

// A dropped pivot: its column above the diagonal and its row from the
// diagonal on become 0 (the thread's own rows).
void drop_pivot(sweep_thread &t, int64_t p)
{
    sweep_work &w = t.w;
    for (int64_t j = t.lo; j < std::min(t.hi, p); ++j) w.stored(j, p) = 0;
    if (t.owns(p))
        for (int64_t l = p; l < w.n; ++l) w.stored(p, l) = 0;
}

// Row p of the full matrix into rowp: the entries of the thread's own
// rows of column p (l < p), and the owner of row p its part (l >= p).
void pivot_row(sweep_thread &t, int64_t p, double *rowp)
{
    sweep_work &w = t.w;
    for (int64_t l = t.lo; l < std::min(t.hi, p); ++l) rowp[l] = w.full(p, l);
    if (t.owns(p))
        for (int64_t l = p; l < w.n; ++l) rowp[l] = w.stored(p, l);
}

// The thread's rows of the sweep on pivot p: stored (j, l) -= (full (p,
// l)) x b with b = (full (j, p)) / a, for every row j != p and column l >=
// j, l != p. Thread 0 (first) pumps the window layer as a poll per row
// would. The new diagonal of those rows goes to diag.
void sweep_rows(sweep_thread &t, int64_t p, const double *rowp, double *diag, bool first)
{
    sweep_work &w = t.w;
    const int64_t n = w.n;
    const double a = w.stored(p, p);
    if (first) win_poll_n(POLL, static_cast<int32_t>(t.hi - t.lo));
    for (int64_t j = t.lo; j < t.hi; ++j) {
        if (j == p) continue;
        const double b = w.full(j, p) / a;
        sweep_row(w.a + j * n, rowp, b, j, p, n);
        diag[j] = w.stored(j, j);
    }
}

// After the sweep on p with diagonal a (as the sweep read it: the owner of
// row p may have replaced it already): its column above the diagonal
// becomes -(stored (j, p)) / a, its row past the diagonal (stored (p, l))
// / a and the diagonal 1 / a (the thread's own rows); its status toggles.
void finish_pivot(sweep_thread &t, int64_t p, double a)
{
    sweep_work &w = t.w;
    const int64_t n = w.n;
    for (int64_t j = t.lo; j < std::min(t.hi, p); ++j) w.stored(j, p) = -w.stored(j, p) / a;
    if (t.owns(p)) {
        for (int64_t l = p + 1; l < n; ++l) w.stored(p, l) = w.stored(p, l) / a;
        w.stored(p, p) = 1 / a;
    }
    w.status[p] = w.status[p] == SWEPT ? NOT_SWEPT : SWEPT;
}

// The first row of each of t pieces of the upper triangle holding about
// as many elements each (row j holds n - j); bounds[t] = n.
void triangle_pieces(int64_t n, int t, std::vector<int64_t> *bounds)
{
    bounds->assign(static_cast<size_t>(t) + 1, n);
    (*bounds)[0] = 0;
    const double total = static_cast<double>(n) * static_cast<double>(n + 1) / 2;
    int64_t j = 0;
    double done = 0;
    for (int k = 1; k < t; ++k) {
        const double want = total * k / t;
        while (j < n && done + static_cast<double>(n - j) <= want) done += static_cast<double>(n - j++);
        (*bounds)[static_cast<size_t>(k)] = j;
    }
}

// What the threads share: the pivot's row, the diagonal, the step before
// whose sweep thread 0 saw Break, and the step from which thread 0 goes on
// alone (the threads test both after the step's first barrier; thread 0
// may set them for the next step meanwhile).
struct sweep_shared {
    std::vector<double> rowp;
    // The diagonal, side by side: the pivot choices read it without
    // touching a line of the matrix per column.
    std::vector<double> diag;
    std::atomic<int64_t> break_step{INT64_MAX};
    std::atomic<int64_t> alone_from{INT64_MAX};
    // Met twice a step by all the team's threads.
    team_barrier bar;
};

// Where a thread's steps stand: the step, the pivot whose row and column
// are still to be scaled (with its diagonal), and a pivot already chosen
// (and its row gathered) for step s.
struct step_state {
    int64_t s = 0;
    int64_t done = -1;
    double done_a = 0;
    bool chosen = false;
    int64_t p = -1;
    step_kind what = step_kind::DONE;
};

// Thread 0's watch on the threads: when the steps on threads take longer
// than thread 0's share of a step at its quickest times the thread count
// (about all the work of a step on one thread), the others are being kept
// from running (a machine busier than its cores) and thread 0 does the
// remaining steps alone, which gives the same results.
struct step_watch {
    using clock = std::chrono::steady_clock;
    clock::time_point step_start, work_start;
    double steps = 0, quickest = 1e30;
    int count = 0;
    void worked(double t) { quickest = std::min(quickest, t); }
    bool losing(int nt, double last)
    {
        // Judged over runs of 4 steps, and at once after a step that took
        // four runs' worth.
        if (last > 16 * quickest * nt) return true;
        if (++count < 4) return false;
        const bool slow = steps > 4 * quickest * nt;
        count = 0;
        steps = 0;
        return slow;
    }
};

double seconds(step_watch::clock::time_point a, step_watch::clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The steps from st.s on, on thread k of nt (nt = 1: this thread alone, all
// rows). Within a step every element is updated once, by its row's owner,
// from row and column p, which nobody changes before all are done; so the
// split into rows changes no result. Two barriers a step: after the
// pivot's row is complete, and after the sweep. Returns with st.chosen set
// when thread 0 is to go on alone from step st.s.
void sweep_steps(sweep_thread &t, sweep_shared &g, int k, int nt, step_state &st)
{
    const int64_t n = t.w.n;
    step_watch watch;
    if (k == 0) watch.step_start = step_watch::clock::now();
    for (; st.s < n; ++st.s) {
        const int64_t s = st.s;
        if (!st.chosen) {
            if (st.done >= 0) finish_pivot(t, st.done, st.done_a);
            st.done = -1;
            st.what = choose_pivot(t, g.diag.data(), s, &st.p);
            if (st.what == step_kind::SWEEP) pivot_row(t, st.p, g.rowp.data());
            if (k == 0 && broke()) g.break_step.store(s, std::memory_order_relaxed);
#if KORVA_PARALLEL
            if (nt > 1) g.bar.wait();
#endif
            if (g.break_step.load(std::memory_order_relaxed) <= s || st.what == step_kind::DONE) return;
            if (nt > 1 && g.alone_from.load(std::memory_order_relaxed) <= s) {
                st.chosen = true;
                return;
            }
        }
        st.chosen = false;
        const int64_t p = st.p;
        if (st.what == step_kind::DROP) {
            drop_pivot(t, p);
            continue;
        }
        if (k == 0 && nt > 1) watch.work_start = step_watch::clock::now();
        st.done_a = t.w.stored(p, p);
        sweep_rows(t, p, g.rowp.data(), g.diag.data(), k == 0);
#if KORVA_PARALLEL
        if (nt > 1) {
            if (k == 0) watch.worked(seconds(watch.work_start, step_watch::clock::now()));
            g.bar.wait();
            if (k == 0) {
                const auto now = step_watch::clock::now();
                const double last = seconds(watch.step_start, now);
                watch.steps += last;
                watch.step_start = now;
                if (watch.losing(nt, last)) g.alone_from.store(s + 1, std::memory_order_relaxed);
            }
        }
#endif
        st.done = p;
    }
    if (st.done >= 0) finish_pivot(t, st.done, st.done_a);
    st.done = -1;
}

// All steps on nt threads; true on failure (the error word set).
bool sweep_all(sweep_work &w, const double *tol, const int64_t *order, int nt)
{
    const int64_t n = w.n;
    sweep_shared g;
    g.bar.size = nt;
    std::vector<int64_t> bounds;
    std::vector<uint8_t> statuses;
    try {
        g.rowp.resize(static_cast<size_t>(n));
        g.diag.resize(static_cast<size_t>(n));
        triangle_pieces(n, nt, &bounds);
        statuses.resize(static_cast<size_t>(n) * static_cast<size_t>(nt - 1));
    } catch (const std::bad_alloc &) {
        if (nt > 1) return sweep_all(w, tol, order, 1);
        kv_vm.error_word = 3900;
        return true;
    }
    for (int64_t k = 0; k < n; ++k) g.diag[static_cast<size_t>(k)] = w.stored(k, k);
    // Every thread's statuses start as the caller's (copied before thread 0
    // can change them).
    for (int k = 1; k < nt; ++k)
        std::copy(w.status, w.status + n, statuses.data() + static_cast<size_t>(k - 1) * static_cast<size_t>(n));
    auto thread = [&](int k) {
        sweep_thread t{w, tol, order};
        if (k > 0) t.w.status = statuses.data() + static_cast<size_t>(k - 1) * static_cast<size_t>(n);
        t.lo = bounds[static_cast<size_t>(k)];
        t.hi = bounds[static_cast<size_t>(k) + 1];
        return t;
    };
    // Thread 0's place in the order vector and its steps outlive the
    // region, in case it goes on alone.
    sweep_thread first = thread(0);
    step_state first_st;
#if KORVA_PARALLEL
    if (nt > 1) {
        int started = 0;
#pragma omp parallel num_threads(nt)
        {
#pragma omp single
            started = omp_get_num_threads();
            // The barriers need all nt threads: with fewer (the runtime
            // may start fewer) the region does nothing and the steps run
            // on this thread below.
            if (started == nt) {
                const int k = omp_get_thread_num();
                if (k == 0) {
                    sweep_steps(first, g, 0, nt, first_st);
                } else {
                    sweep_thread t = thread(k);
                    step_state st;
                    sweep_steps(t, g, k, nt, st);
                }
            }
        }
        if (started != nt) return sweep_all(w, tol, order, 1);
        if (!first_st.chosen) return g.break_step.load() != INT64_MAX;
        // The rest on this thread, over all rows.
        first.lo = 0;
        first.hi = n;
    }
#endif
    sweep_steps(first, g, 0, 1, first_st);
    return g.break_step.load() != INT64_MAX;
}

}  // namespace

bool kv_invsym_sweep(double *a, int64_t n, const int64_t *order)
{
    if (n <= 0) return false;
    double *tol = static_cast<double *>(kv_work_alloc(static_cast<uint64_t>(n) * sizeof(double)));
    uint8_t *status = tol ? static_cast<uint8_t *>(kv_work_alloc(static_cast<uint64_t>(n))) : nullptr;
    if (!status) {
        mem_free(tol);
        return true;
    }
    sweep_work w{a, n, status};
    bool failed = false;
    for (int64_t k = 0; k < n && !failed; ++k) {
        if ((failed = broke())) break;
        double &d = w.stored(k, k);
        if (d < 0) d = 0;
        const double t = sweep_cfg.reltol * d;
        tol[k] = d != 0 ? (t > sweep_cfg.abstol ? t : sweep_cfg.abstol) : sweep_cfg.reltol;
        status[k] = NOT_SWEPT;
    }
    if (!failed) {
        // Threads only for a matrix with enough rows for each.
        int t = 1;
        if (par_processors() > 1 && n >= 2 * MIN_ROWS) {
            int64_t chunk = n;
            bool parallel = false;
            par_partition_long(n, MIN_ROWS, &chunk, &parallel);
            if (parallel) t = par.threads;
        }
        failed = sweep_all(w, tol, order, t);
    }
    for (int64_t x = 0; x < n && !failed; ++x) {
        if ((failed = broke())) break;
        for (int64_t y = x + 1; y < n; ++y) w.stored(y, x) = w.stored(x, y);
    }
    mem_free(tol);
    mem_free(status);
    return failed;
}
