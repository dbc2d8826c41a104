// What the multilevel kernels share inside their folder: typed cell access
// through a record address, the guarded exponential, the parallel plan of an
// observation loop and the thread team that runs one block per thread.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/break_poll.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

constexpr double GLL_MISS = 0x1p1023;  // "."
constexpr double GLL_2PI = 6.283185307179586;

inline bool gll_missing(double x) { return !(x < GLL_MISS); }

// "." above 709, 0 below -709, else e^x.
inline double gll_exp(double x)
{
    if (x > 709) return GLL_MISS;
    if (x < -709) return 0;
    return std::exp(x);
}

// One variable's cells: its offset in a record and its storage type, found
// once per loop.
struct gll_col {
    uint32_t off = 0;
    storage_type t = ST_DOUBLE;
};
inline gll_col gll_column(int var)
{
    const dsa_store *s = dsa_sys.cur;
    return gll_col{s->off[var - 1], s->typ[var - 1]};
}
inline char *gll_rec(int64_t obs) { return dsa_record(dsa_sys.cur, static_cast<uint64_t>(obs)); }
inline double gll_get(const char *rec, gll_col c)
{
    if (c.t == ST_DOUBLE) {
        double d;
        std::memcpy(&d, rec + c.off, sizeof d);
        return d;
    }
    return dsa_cell_number(c.t, rec + c.off);
}
inline void gll_put(char *rec, gll_col c, double x)
{
    if (c.t == ST_DOUBLE) {
        std::memcpy(rec + c.off, &x, sizeof x);
        return;
    }
    dsa_put_number_at(rec + c.off, c.t, x);
}
// Single cells by variable number and observation.
inline double gll_val(int var, int64_t obs) { return gll_get(gll_rec(obs), gll_column(var)); }
inline void gll_set(int var, int64_t obs, double x) { gll_put(gll_rec(obs), gll_column(var), x); }

// Record addresses along a walk over observations: the segment of the
// last address found is kept, so the records of its neighbours cost a
// multiplication instead of a division. Records reached through the
// observation index are looked up one by one.
struct gll_cursor {
    const dsa_store *s = dsa_sys.cur;
    int64_t lo = 1, hi = 0;  // observations of the kept segment
    char *base = nullptr;
    char *rec(int64_t obs)
    {
        if (obs >= lo && obs <= hi) return base + static_cast<uint64_t>(obs - lo) * s->width;
        return seek(obs);
    }
    char *seek(int64_t obs)
    {
        const uint64_t r = static_cast<uint64_t>(obs);
        const dsa_fsa &f = s->fsa;
        if (f.on && r < f.n) {
            lo = 1, hi = 0;
            return dsa_record(s, r);
        }
        const uint64_t seg = r / s->n_per_S;
        uint64_t first = seg * s->n_per_S;
        base = s->seg[seg];
        if (f.on && first < f.n) {
            base += (f.n - first) * s->width;
            first = f.n;
        }
        lo = static_cast<int64_t>(first);
        hi = static_cast<int64_t>(seg * s->n_per_S + s->n_per_S - 1);
        return base + (r - first) * s->width;
    }
};

// The cluster variables of a walk, their columns found once.
struct gll_key {
    gll_col c[10];
    int n = 0;
    gll_key(const int32_t *vars, int count)
    {
        n = count < 0 ? 0 : count > 10 ? 10 : count;
        for (int i = 0; i < n; ++i) c[i] = gll_column(vars[i]);
    }
    // True when any of the variables differs between the two records.
    bool differs(const char *a, const char *b) const
    {
        for (int i = 0; i < n; ++i)
            if (gll_get(a, c[i]) != gll_get(b, c[i])) return true;
        return false;
    }
};
// True when any of the n variables differs between observations a and b.
inline bool gll_differs(const int32_t *vars, int n, int64_t a, int64_t b)
{
    if (n <= 0) return false;
    return gll_key(vars, n).differs(gll_rec(a), gll_rec(b));
}

// The polls of a serial pass, one per observation as win_poll counts them,
// handed to the window system in batches: the pass calls tick() at every
// observation and the destructor hands over what is left.
struct gll_poller {
    int32_t n = 0;
    void tick()
    {
        if (++n == 256) {
            win_poll_n(winpoll.pollrate[1], n);
            n = 0;
        }
    }
    void flush()
    {
        if (n) win_poll_n(winpoll.pollrate[1], n);
        n = 0;
    }
    ~gll_poller() { flush(); }
};

// The Break flag as a worker thread sees it while thread 0 may set it.
inline int32_t gll_break() { return __atomic_load_n(&interp.break_flag, __ATOMIC_RELAXED); }
// The poll interval of kernel loops: ten times the pollrate setting.
inline int32_t gll_poll_rate() { return winpoll.pollrate[1]; }

// The parallel plan of one loop over n items: serial with processors 1 or
// when the partitioner says so; otherwise the thread count is lowered to
// the plan for the loop when it lies below processors. gllamm_plan_end (run
// by the scope's destructor on every way out) sets it back.
struct gllamm_plan {
    bool parallel = false;
    int32_t threads = 1;
    int64_t chunk = 0;
    bool lowered = false;
};
inline void gllamm_plan_begin(gllamm_plan *p, int64_t n)
{
    *p = gllamm_plan{};
    if (par_processors() == 1 || n <= 0) return;
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(n, par_thresholds.MIN_GLLAMM, &chunk, &parallel);
    if (!parallel || par.threads <= 1) {
        par.threads = par_processors();
        return;
    }
    p->parallel = true;
    p->threads = par.threads;
    p->chunk = chunk;
#if KORVA_PARALLEL
    if (p->threads > 1 && p->threads < par_processors()) {
        omp_set_num_threads(p->threads);
        p->lowered = true;
    }
#endif
}
inline void gllamm_plan_end(gllamm_plan *p)
{
#if KORVA_PARALLEL
    if (p->lowered) omp_set_num_threads(par_processors());
#endif
    if (p->parallel) par.threads = par_processors();
    p->lowered = false;
    p->parallel = false;
}
struct gllamm_plan_scope {
    gllamm_plan p;
    explicit gllamm_plan_scope(int64_t n) { gllamm_plan_begin(&p, n); }
    ~gllamm_plan_scope() { gllamm_plan_end(&p); }
    gllamm_plan_scope(const gllamm_plan_scope &) = delete;
    gllamm_plan_scope &operator=(const gllamm_plan_scope &) = delete;
};

// Runs body(t) for t = 0 .. T-1, one block per thread of a team of T.
template <typename F>
inline void gllamm_team(int32_t T, F body)
{
#if KORVA_PARALLEL
#pragma omp parallel for num_threads(T) schedule(static, 1)
    for (int32_t t = 0; t < T; ++t) body(t);
#else
    for (int32_t t = 0; t < T; ++t) body(t);
#endif
}

// Block t of a plan over first .. last: [lo, hi).
inline void gllamm_block(const gllamm_plan *p, int64_t first, int64_t last, int32_t t, int64_t *lo, int64_t *hi)
{
    *lo = first + t * p->chunk;
    const int64_t e = first + (t + 1) * p->chunk;
    *hi = e < last + 1 ? e : last + 1;
}
