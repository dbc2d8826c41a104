// The sweep inverse's steps, on one thread or a team: see the header.
#include "kernel/matrix/matfn/sweep_team.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <vector>

#include "kernel/interp/core/team_barrier.h"

namespace {

enum : uint8_t { NOT_SWEPT = SWEEP_NOT_SWEPT, SWEPT = SWEEP_SWEPT, DROPPED = SWEEP_DROPPED };

struct sweep_work {
    double *a;
    int64_t n, lda;
    uint8_t *status;
    const sweep_team_calls *calls;

    double *row(int64_t x) const { return a + x * lda; }
    double &stored(int64_t x, int64_t y) { return a[x * lda + y]; }
    // Element (x, y) of the full matrix: the lower triangle is the stored
    // upper one, negated when exactly one of the two columns is swept.
    double full(int64_t x, int64_t y)
    {
        if (x <= y) return a[x * lda + y];
        const double v = a[y * lda + x];
        return (status[x] == SWEPT) != (status[y] == SWEPT) ? -v : v;
    }
    // Thread 0's look before step p: true when Break stops the steps.
    bool stops(int64_t p, double d, double tol, bool drop) const
    {
        return calls->step(calls->ctx, p, d, tol, drop);
    }
    void pump(int64_t units) const
    {
        if (calls->pump) calls->pump(calls->ctx, units);
    }
};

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

// A thread's part of the sweep: the matrix and the column statuses, the
// tolerances (the pivots are chosen on thread 0 alone), and the rows it
// owns.
struct sweep_thread {
    sweep_work w;
    const double *tol;
    int64_t lo = 0, hi = 0;   // the rows it owns
    bool owns(int64_t j) const { return j >= lo && j < hi; }
};

enum class step_kind : uint8_t { SWEEP, DROP, DONE };

// The pivot of step s, the caller's choice from the diagonal as the last
// sweep left it; DROP when its diagonal has fallen below its tolerance.
step_kind choose_pivot(sweep_thread &t, const double *diag, int64_t s, int64_t *pivot)
{
    sweep_work &w = t.w;
    const int64_t p = w.calls->choose(w.calls->ctx, diag, w.status, s);
    if (p < 0) return step_kind::DONE;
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
    if (first) w.pump(t.hi - t.lo);
    for (int64_t j = t.lo; j < t.hi; ++j) {
        if (j == p) continue;
        const double b = w.full(j, p) / a;
        sweep_row(w.row(j), rowp, b, j, p, n);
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

// What the steps share: the pivot's row (one thread), the diagonal as the
// last sweep left it, the step before which thread 0 saw Break (the
// threads test it after a panel's first barrier) and the team's barrier.
struct sweep_shared {
    std::vector<double> rowp;
    // The diagonal, side by side: the pivot choices read it without
    // touching a line of the matrix per column.
    std::vector<double> diag;
    std::atomic<int64_t> break_step{INT64_MAX};
    // Met twice a panel by all the team's threads.
    team_barrier bar;
};

// Thread 0's watch on the threads: when the panels' sweeps on threads take
// longer than thread 0's share of a panel at its quickest times the thread
// count (about all the work of a panel on one thread), the others are being
// kept from running (a machine busier than its cores) and thread 0 does the
// remaining panels alone, which gives the same results.
struct step_watch {
    using clock = std::chrono::steady_clock;
    double steps = 0, quickest = 1e30;
    int count = 0;
    void worked(double t) { quickest = std::min(quickest, t); }
    bool losing(int nt, double last)
    {
        // Judged over runs of 4 panels, and at once after a panel that took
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

// The steps one by one on this thread over all rows; true when Break was
// seen (that step not begun).
bool sweep_steps(sweep_thread &t, sweep_shared &g)
{
    const int64_t n = t.w.n;
    int64_t done = -1;
    double done_a = 0;
    // The pivot's own new diagonal is the current one for the next choice.
    auto finish = [&] {
        finish_pivot(t, done, done_a);
        g.diag[static_cast<size_t>(done)] = t.w.stored(done, done);
    };
    for (int64_t s = 0; s < n; ++s) {
        if (done >= 0) finish();
        done = -1;
        int64_t p = -1;
        const step_kind what = choose_pivot(t, g.diag.data(), s, &p);
        if (what == step_kind::DONE) break;
        if (t.w.stops(p, g.diag[static_cast<size_t>(p)], t.tol[p], what == step_kind::DROP)) return true;
        if (what == step_kind::DROP) {
            drop_pivot(t, p);
            g.diag[static_cast<size_t>(p)] = 0;
            continue;
        }
        pivot_row(t, p, g.rowp.data());
        done_a = t.w.stored(p, p);
        sweep_rows(t, p, g.rowp.data(), g.diag.data(), true);
        done = p;
    }
    if (done >= 0) finish();
    return false;
}

// Pivots swept on threads in panels: the pivots of a panel are chosen and
// their rows and columns (their crosses) brought up to date on thread 0,
// then every thread applies the panel's sweeps to the rest of its own rows
// at once, two barriers a panel instead of two a pivot. Every element still
// gets each pivot's update in the pivots' order from the same operands as
// step by step, so the results are the same bit for bit.
constexpr int64_t PANEL = 24;
// Pauses a thread spins at the barrier that waits for the plan of a panel.
constexpr int PLAN_SPINS = 20000;

// A panel as thread 0 plans it. The cross of column c is kept as a copy:
// entry x is stored (min (x, c), max (x, c)); an element in two crosses has
// the same value in both. Sweep i of the panel is given by its pivot row
// r_i (full (p, l), 0 at p) and column multipliers b_i (full (j, p) / a, 0
// at p); the element (x, y), x <= y, of neither cross takes y -= r_i[y] x
// b_i[x] for i in order.
struct panel_plan {
    int64_t n = 0;
    std::vector<double> cross, r, b;
    double *cross_row(int64_t slot) { return cross.data() + slot * n; }
    const double *cross_row(int64_t slot) const { return cross.data() + slot * n; }
    std::vector<int64_t> slot_of;  // the slot of a column's cross, or -1
    std::vector<int64_t> members;  // the columns whose crosses are kept
    int64_t sweeps = 0;
    bool last = false;             // the panel ends the steps
    bool alone = false;            // thread 0 goes on alone from here
    int64_t s = 0;                 // the next step
};

// Row r (full (p, l), 0 at p) and multipliers b (full (j, p) / a, 0 at
// p) of the sweep on p from its cross xp: an element below the diagonal
// is the stored one, negated when exactly one of its columns is swept.
INVSYM_CLONES void pivot_terms(const double *xp, const uint8_t *status, bool swept_p, double a, int64_t p, int64_t n,
                               double *r, double *b)
{
    for (int64_t l = 0; l < p; ++l) {
        const double v = xp[l];
        r[l] = (status[l] == SWEPT) == swept_p ? v : -v;
        b[l] = v / a;
    }
    for (int64_t l = p + 1; l < n; ++l) {
        const double v = xp[l];
        r[l] = v;
        b[l] = ((status[l] == SWEPT) == swept_p ? v : -v) / a;
    }
    r[p] = b[p] = 0;
}

// The cross of p once swept: -(stored (x, p)) / a above the diagonal and
// (stored (p, x)) / a past it, which are b's quotients with the signs
// the multipliers took put back (negating a quotient is exact).
INVSYM_CLONES void scale_cross(double *xp, const double *b, const uint8_t *status, bool swept_p, int64_t p, int64_t n)
{
    for (int64_t x = 0; x < p; ++x) xp[x] = -b[x];
    for (int64_t x = p + 1; x < n; ++x) xp[x] = (status[x] == SWEPT) == swept_p ? b[x] : -b[x];
}

// The diagonal through one sweep, every element as the rows take it.
INVSYM_CLONES void diag_update(double *diag, const double *r, const double *b, int64_t n)
{
    for (int64_t j = 0; j < n; ++j) diag[j] -= r[j] * b[j];
}

// One sweep (row r, multipliers b) on the cross x of column c: entry e is
// the element (min (e, c), max (e, c)). The caller puts back the entries
// the sweep leaves alone (those in its pivot's cross).
INVSYM_CLONES void cross_update(double *x, const double *r, const double *b, int64_t c, int64_t n)
{
    const double rc = r[c], bc = b[c];
    for (int64_t e = 0; e < c; ++e) x[e] -= rc * b[e];
    for (int64_t e = c; e < n; ++e) x[e] -= r[e] * bc;
}

// Row x of the matrix from column x on, through the panel's sweeps in
// order, four at a time in registers (each element's updates in order).
INVSYM_CLONES void trailing_row(double *ax, const double *r, const double *b, int64_t sweeps, int64_t x, int64_t n)
{
    int64_t i = 0;
    for (; i + 4 <= sweeps; i += 4) {
        const double *r0 = r + i * n, *r1 = r0 + n, *r2 = r1 + n, *r3 = r2 + n;
        const double b0 = b[i * n + x], b1 = b[(i + 1) * n + x], b2 = b[(i + 2) * n + x], b3 = b[(i + 3) * n + x];
        for (int64_t l = x; l < n; ++l) {
            double v = ax[l];
            v -= r0[l] * b0;
            v -= r1[l] * b1;
            v -= r2[l] * b2;
            v -= r3[l] * b3;
            ax[l] = v;
        }
    }
    for (; i < sweeps; ++i) {
        const double *ri = r + i * n;
        const double bi = b[i * n + x];
        for (int64_t l = x; l < n; ++l) ax[l] -= ri[l] * bi;
    }
}

// Cross of p into a new slot: from the matrix, the panel's sweeps so far
// applied, the entries that lie in other kept crosses taken from those.
int64_t take_cross(panel_plan &pl, const sweep_work &w, int64_t p)
{
    const int64_t n = pl.n, slot = static_cast<int64_t>(pl.members.size());
    double *xp = pl.cross_row(slot);
    for (int64_t x = 0; x < p; ++x) xp[x] = w.a[x * w.lda + p];
    std::copy(w.row(p) + p, w.row(p) + n, xp + p);
    for (int64_t i = 0; i < pl.sweeps; ++i) cross_update(xp, pl.r.data() + i * n, pl.b.data() + i * n, p, n);
    for (const int64_t c : pl.members) xp[c] = pl.cross_row(pl.slot_of[static_cast<size_t>(c)])[p];
    pl.slot_of[static_cast<size_t>(p)] = slot;
    pl.members.push_back(p);
    return slot;
}

// Entry p of every other kept cross from the cross of p.
void share_cross(panel_plan &pl, int64_t p)
{
    const double *xp = pl.cross_row(pl.slot_of[static_cast<size_t>(p)]);
    for (const int64_t c : pl.members)
        if (c != p) pl.cross_row(pl.slot_of[static_cast<size_t>(c)])[p] = xp[c];
}

// The sweep on p (its cross kept and up to date): its row and multipliers,
// the kept crosses and the diagonal updated, the serial diagonal (diag: as
// the step leaves it, p's own 1 / a), then the cross of p scaled and its
// status toggled.
void plan_sweep(panel_plan &pl, sweep_work &w, double *diag, int64_t p)
{
    const int64_t n = pl.n, i = pl.sweeps++;
    double *xp = pl.cross_row(pl.slot_of[static_cast<size_t>(p)]);
    double *r = pl.r.data() + i * n, *b = pl.b.data() + i * n;
    const double a = xp[p];
    const bool swept_p = w.status[p] == SWEPT;
    pivot_terms(xp, w.status, swept_p, a, p, n, r, b);
    for (const int64_t c : pl.members) {
        if (c == p) continue;
        double *xc = pl.cross_row(pl.slot_of[static_cast<size_t>(c)]);
        const double keep = xc[p];  // the element (c, p) is p's, not swept
        cross_update(xc, r, b, c, n);
        xc[p] = keep;
    }
    // The rows' diagonals take the sweep as the rows will (r and b are 0
    // at p); those of the kept crosses are the crosses' own.
    diag_update(diag, r, b, n);
    for (const int64_t c : pl.members)
        if (c != p) diag[c] = pl.cross_row(pl.slot_of[static_cast<size_t>(c)])[c];
    scale_cross(xp, b, w.status, swept_p, p, n);
    xp[p] = 1 / a;
    diag[p] = xp[p];
    w.status[p] = swept_p ? NOT_SWEPT : SWEPT;
    share_cross(pl, p);
}

// Thread 0's part of a panel: its pivots chosen and swept on the kept
// crosses, up to PANEL crosses, which the rows' owners then write back.
// False when Break was seen (the step not begun).
bool plan_panel(panel_plan &pl, sweep_thread &t, double *diag)
{
    sweep_work &w = t.w;
    const int64_t n = pl.n;
    for (const int64_t c : pl.members) pl.slot_of[static_cast<size_t>(c)] = -1;
    pl.members.clear();
    pl.sweeps = 0;
    // A column swept a second time keeps its slot: the sweeps are counted
    // apart from the crosses.
    while (static_cast<int64_t>(pl.members.size()) < PANEL && pl.sweeps < PANEL) {
        if (pl.s >= n) {
            pl.last = true;
            break;
        }
        int64_t p = -1;
        const step_kind what = choose_pivot(t, diag, pl.s, &p);
        if (what == step_kind::DONE) {
            pl.last = true;
            break;
        }
        if (w.stops(p, diag[p], t.tol[p], what == step_kind::DROP)) return false;
        ++pl.s;
        int64_t slot = pl.slot_of[static_cast<size_t>(p)];
        if (what == step_kind::DROP) {
            if (slot < 0) slot = take_cross(pl, w, p);
            double *xp = pl.cross_row(slot);
            std::fill(xp, xp + n, 0.0);
            diag[p] = 0;
            share_cross(pl, p);
            continue;
        }
        if (slot < 0) take_cross(pl, w, p);
        plan_sweep(pl, w, diag, p);
    }
    return true;
}

// Elements of rows lo..hi-1 from their diagonals on, less those of rows
// whose crosses are kept.
double rows_elements(const panel_plan &pl, int64_t lo, int64_t hi)
{
    const double n = static_cast<double>(pl.n);
    auto upto = [&](int64_t x) { return static_cast<double>(x) * n - static_cast<double>(x) * static_cast<double>(x - 1) / 2; };
    double e = upto(hi) - upto(lo);
    for (const int64_t c : pl.members)
        if (c >= lo && c < hi) e -= n - static_cast<double>(c);
    return e;
}

// The thread's rows through the panel: a row of a kept cross is that
// cross from the diagonal on; any other row takes the panel's sweeps, and
// its elements in the kept crosses' columns are the crosses' entries. The
// owners write the crosses back, each into rows its cache holds, rather
// than thread 0 a line of every row for each column. Returns the thread's
// part of the panel's elements.
double panel_rows(const panel_plan &pl, sweep_work &w, int64_t lo, int64_t hi, bool first)
{
    const int64_t n = pl.n;
    if (first && pl.sweeps > 0) w.pump((hi - lo) * pl.sweeps);
    for (int64_t x = lo; x < hi; ++x) {
        double *ax = w.row(x);
        const int64_t own = pl.slot_of[static_cast<size_t>(x)];
        if (own >= 0) {
            const double *xx = pl.cross_row(own);
            std::copy(xx + x, xx + n, ax + x);
            continue;
        }
        if (pl.sweeps > 0) trailing_row(ax, pl.r.data(), pl.b.data(), pl.sweeps, x, n);
        for (const int64_t c : pl.members)
            if (c > x) ax[c] = pl.cross_row(pl.slot_of[static_cast<size_t>(c)])[x];
    }
    if (!first) return 0;
    const double all = rows_elements(pl, 0, n);
    return all > 0 ? rows_elements(pl, lo, hi) / all : 0;
}

// The steps in panels on thread k of nt (nt > 1). Thread 0 plans each
// panel while the others wait, then all sweep their rows. Returns true on
// thread 0 when it is to go on alone from step pl.s (the matrix current).
bool panel_steps(panel_plan &pl, sweep_thread &t, sweep_shared &g, int k, int nt)
{
    step_watch watch;
    bool judged = false;
    double last = 0;
    for (;;) {
        if (k == 0) {
            if (judged && watch.losing(nt, last)) {
                pl.alone = true;
            } else if (!plan_panel(pl, t, g.diag.data())) {
                g.break_step.store(pl.s, std::memory_order_relaxed);
            }
        }
        // Planning a panel takes thread 0 a few sweeps' time on the crosses
        // alone; the others keep spinning meanwhile.
        g.bar.wait(PLAN_SPINS);
        if (g.break_step.load(std::memory_order_relaxed) != INT64_MAX) return false;
        if (pl.alone) return k == 0;
        // Read before the next barrier: thread 0 plans the next panel after it.
        const bool ends = pl.last;
        const auto start = step_watch::clock::now();
        const double share = panel_rows(pl, t.w, t.lo, t.hi, k == 0);
        // Thread 0's time scaled to a thread's even share of the panel.
        if (k == 0 && share > 0) watch.worked(seconds(start, step_watch::clock::now()) / share / nt);
        g.bar.wait();
        if (k == 0) {
            last = seconds(start, step_watch::clock::now());
            watch.steps += last;
            judged = true;
        }
        if (ends) return false;
    }
}

// All steps on nt threads: 0, 1 after Break, 2 without working space.
int sweep_all(sweep_work &w, const double *tol, int nt)
{
    const int64_t n = w.n;
    sweep_shared g;
    g.bar.size = nt;
    std::vector<int64_t> bounds;
    try {
        g.rowp.resize(static_cast<size_t>(n));
        g.diag.resize(static_cast<size_t>(n));
        triangle_pieces(n, nt, &bounds);
    } catch (const std::bad_alloc &) {
        return nt > 1 ? sweep_all(w, tol, 1) : 2;
    }
    for (int64_t k = 0; k < n; ++k) g.diag[static_cast<size_t>(k)] = w.stored(k, k);
    auto thread = [&](int k) {
        sweep_thread t{w, tol};
        t.lo = bounds[static_cast<size_t>(k)];
        t.hi = bounds[static_cast<size_t>(k) + 1];
        return t;
    };
    sweep_thread first = thread(0);
#if KORVA_PARALLEL
    if (nt > 1) {
        panel_plan plan;
        plan.n = n;
        try {
            plan.cross.resize(static_cast<size_t>(PANEL * n));
            plan.r.resize(static_cast<size_t>(PANEL * n));
            plan.b.resize(static_cast<size_t>(PANEL * n));
            plan.slot_of.assign(static_cast<size_t>(n), -1);
            plan.members.reserve(static_cast<size_t>(PANEL));
        } catch (const std::bad_alloc &) {
            return sweep_all(w, tol, 1);
        }
        bool alone = false;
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
                    alone = panel_steps(plan, first, g, 0, nt);
                } else {
                    sweep_thread t = thread(k);
                    panel_steps(plan, t, g, k, nt);
                }
            }
        }
        if (started != nt) return sweep_all(w, tol, 1);
        if (!alone) return g.break_step.load() != INT64_MAX ? 1 : 0;
        // The rest on this thread, the panels over all rows.
        while (!plan.last) {
            if (!plan_panel(plan, first, g.diag.data())) return 1;
            panel_rows(plan, w, 0, n, true);
        }
        return 0;
    }
#endif
    first.lo = 0;
    first.hi = n;
    return sweep_steps(first, g) ? 1 : 0;
}

}  // namespace

int sweep_team_run(double *a, int64_t lda, int64_t n, uint8_t *status, const double *tol, int threads,
                   const sweep_team_calls &calls)
{
    if (n <= 0) return 0;
    sweep_work w{a, n, lda, status, &calls};
    return sweep_all(w, tol, threads > 1 ? threads : 1);
}
