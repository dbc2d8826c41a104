// Estimation-sample marking, serial and parallel, and the hidden e(sample)
// variable "(e)".
#include "kernel/interp/parse/esample.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/varname.h"
#include "kernel/data/store/dsa_views.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

touse_state touse;

namespace {

constexpr int RC_BREAK = 1;
constexpr int RC_NONINTEGER_FW = 401;
// Observations marked between two hand-overs to a sink: the records of a
// run stay in the cache until the sink has read them.
constexpr int64_t RUN = 256;

// A new "_delete" variable of the type, made without name checks and left
// unfilled: the marker writes each of its cells itself. Its number, or
// minus the creation's code.
int make_temp(storage_type type)
{
    interp.varname_internal = 1;
    interp.defer_var_fill = 1;
    int rc = varname_check_new("_delete", type);
    interp.varname_internal = 0;
    interp.defer_var_fill = 0;
    if (rc)
        return -rc;
    const int v = (int)dsa_sys.cur->K;
    if (interp.unfilled_var == v) {
        // The template record holds the type's missing value like that of
        // every other variable.
        interp.unfilled_var = 0;
        dsa_fill_new_var_range(dsa_sys.cur, v, 0, 0);
    }
    return v;
}

// Widens the records once for every temporary of the call (vars variables
// of bytes bytes in all) when they lack the room, instead of once per
// temporary. Quiet: when the room cannot be had, the creations themselves
// fail and report.
void reserve_room(int vars, int bytes)
{
    dsa_store *s = dsa_sys.cur;
    if (s->_No_ == 0 || s->lrec + (uint64_t)bytes <= s->width)
        return;
    if ((uint64_t)s->K + (uint64_t)vars > s->K_max || s->lrec + (uint64_t)bytes > s->width_max)
        return;
    const int was = dsa_set_noisy(s, 0);
    dsa_reserve(s, vars, bytes, 0);
    dsa_set_noisy(s, was);
}

bool str_empty(const touse_chunk_job *job, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    if (job->s_is_strl) {
        Dsablob *node = nullptr;
        gso_header *value = nullptr;
        dsa_get_strl(&node, &value, s, job->var_s, (uint64_t)obs);
        if (value == nullptr)
            return true;
        int64_t len = value->storlen;
        if (value->type == 130 && len > 0)
            len -= 1;   // a text value counts its terminating NUL
        return len == 0;
    }
    return dsa_cell_at(s, job->var_s, (uint64_t)obs)[0] == '\0';
}

// A run of adjacent double cells in the record: n doubles from offset off.
struct cell_run {
    uint32_t off, n;
};

// One of the n doubles at p is at or above "." (or not a number).
inline bool doubles_missing(const char *p, uint32_t n)
{
    const double dot = 0x1p1023;
    uint32_t q = 0;
    bool ok = true;
#if defined(__SSE2__)
    // Two cells per comparison, four per step; good keeps all ones in a
    // lane while every value it saw lay below ".".
    const __m128d dots = _mm_set1_pd(dot);
    __m128d good = _mm_castsi128_pd(_mm_set1_epi32(-1));
    for (; q + 4 <= n; q += 4) {
        const __m128d a = _mm_loadu_pd(reinterpret_cast<const double *>(p + 8 * q));
        const __m128d b = _mm_loadu_pd(reinterpret_cast<const double *>(p + 8 * q + 16));
        good = _mm_and_pd(good, _mm_and_pd(_mm_cmplt_pd(a, dots), _mm_cmplt_pd(b, dots)));
    }
    if (q + 2 <= n) {
        const __m128d a = _mm_loadu_pd(reinterpret_cast<const double *>(p + 8 * q));
        good = _mm_and_pd(good, _mm_cmplt_pd(a, dots));
        q += 2;
    }
    ok = _mm_movemask_pd(good) == 3;
#endif
    for (; q < n; q++) {
        double x;
        std::memcpy(&x, p + 8 * q, sizeof x);
        ok = ok && x < dot;
    }
    return !ok;
}

// The record offsets and storage types of what the marker reads and
// writes, found once per range so that the loop works on the record itself.
// The tests only read, so their order is free: the double variables are
// tested as runs of adjacent cells, each cell once.
struct mark_cells {
    std::vector<cell_run> runs;         // the double variables that must be non-missing
    std::vector<uint32_t> off;          // the other numeric ones
    std::vector<storage_type> typ;
    bool all_double = true;
    bool str_test = false;              // var_s is a string variable
    int first_var = 0;                  // mode 3: the variable the outcome reads
    uint32_t first_off = 0;
    storage_type first_typ = ST_DOUBLE;
    bool has_marker = false;
    uint32_t m_off = 0, o_off = 0, w_off = 0;

    void add(const dsa_store *s, int v, std::vector<uint32_t> *doubles)
    {
        if (s->typ[v - 1] == ST_DOUBLE) {
            doubles->push_back(s->off[v - 1]);
            return;
        }
        off.push_back(s->off[v - 1]);
        typ.push_back(s->typ[v - 1]);
        all_double = false;
    }
    void open(const touse_chunk_job *job)
    {
        const dsa_store *s = dsa_sys.cur;
        const syntax_ctx *sc = job->syntax;
        std::vector<uint32_t> doubles;
        for (int k = 0; k < sc->var_count; k++)
            if (sc->varlist[k] > 0)
                add(s, sc->varlist[k], &doubles);
        if (job->var_a)
            add(s, job->var_a, &doubles);
        if (job->var_s) {
            if (job->s_is_str || job->s_is_strl)
                str_test = true;
            else
                add(s, job->var_s, &doubles);
        }
        if (job->var_b)
            add(s, job->var_b, &doubles);
        std::sort(doubles.begin(), doubles.end());
        doubles.erase(std::unique(doubles.begin(), doubles.end()), doubles.end());
        for (uint32_t o : doubles) {
            if (!runs.empty() && runs.back().off + 8 * runs.back().n == o)
                runs.back().n++;
            else
                runs.push_back({o, 1});
        }
        if (job->mode == 3 && sc->var_count > 0) {
            first_var = sc->varlist[0];
            if (first_var > 0) {
                first_off = s->off[first_var - 1];
                first_typ = s->typ[first_var - 1];
            }
        }
        has_marker = touse.touse_var > 0;
        if (has_marker)
            m_off = s->off[touse.touse_var - 1];
        if (job->mode == 3)
            o_off = s->off[touse.touse_outcome_var - 1];
        w_off = s->off[touse.touse_weight_var - 1];
    }
    bool any_missing(const char *rec) const
    {
        const double dot = 0x1p1023;
        for (const cell_run &r : runs)
            if (doubles_missing(rec + r.off, r.n))
                return true;
        for (size_t j = 0; j < off.size(); j++)
            if (!(dsa_cell_number(typ[j], rec + off[j]) < dot))
                return true;
        return false;
    }
    double first_value(const char *rec, int64_t obs) const
    {
        if (first_var > 0)
            return dsa_cell_number(first_typ, rec + first_off);
        return expr_cell_number(first_var, obs);
    }
};

void put_cell_double(char *rec, uint32_t off, double x) { std::memcpy(rec + off, &x, sizeof x); }

// Observations [lo, hi) the loop did not reach get what their cells held
// when the temporaries were made: the missing values of a new variable
// ("(e)" keeps its contents).
void fill_unreached(const touse_chunk_job *job, int64_t lo, int64_t hi)
{
    if (lo >= hi)
        return;
    dsa_store *s = dsa_sys.cur;
    const uint64_t a = (uint64_t)lo, b = (uint64_t)(hi - 1);
    if (job->marker_made && touse.touse_var > 0)
        dsa_fill_new_var_range(s, touse.touse_var, a, b);
    if (job->marker_unfilled && touse.touse_var > 0)
        for (uint64_t i = a; i <= b; i++)
            dsa_put_byte(s, touse.touse_var, i, 0);
    if (job->mode == 3)
        dsa_fill_new_var_range(s, touse.touse_outcome_var, a, b);
    dsa_fill_new_var_range(s, touse.touse_weight_var, a, b);
}

// Polls before every observation on the thread that polls: the serial loop
// through the window poll and its counter, thread 0 of the parallel loop
// through a counter of its own. The counting is done here and the poller is
// called only for the call that reaches the interval, which it then handles
// as if called every time.
struct mark_poll {
    int mode = 0;          // 0 none, 1 the window poll, 2 the caller-owned counter
    int32_t rate = 1;
    int32_t counter = 0;

    void tick()
    {
        if (mode == 1) {
            if (winpoll.calls + 1 < rate)
                ++winpoll.calls;
            else
                win_poll(rate);
        } else if (mode == 2) {
            if (counter >= 0 && counter + 1 < rate)
                ++counter;
            else
                win_poll_counter(&counter, rate);
        }
    }
};

// f(record, i) for the observations i = a .. b-1 in order, the records
// walked along their segments; the observation where f returned false, or
// b.
template <typename F>
inline int64_t walk_records(const dsa_store *s, int64_t a, int64_t b, F f)
{
    const uint64_t per = s->n_per_S, width = s->width;
    for (int64_t r = a; r < b;) {
        const uint64_t seg = (uint64_t)r / per;
        const int64_t seg_end = (int64_t)((seg + 1) * per);
        const int64_t e = seg_end < b ? seg_end : b;
        char *rec = s->seg[seg] + ((uint64_t)r - seg * per) * width;
        for (; r < e; ++r, rec += width)
            if (!f(rec, r))
                return r;
    }
    return b;
}

// What the loops over one range share.
struct mark_loop {
    touse_chunk_job *job;
    const mark_cells *c;
    mark_poll poll;
    int64_t count = 0;
    double iw = 0.0;
};

// The marking rule for observations a .. b-1; the observation where it
// stopped (rc set), or b.
int64_t mark_run_general(mark_loop *L, int64_t a, int64_t b)
{
    touse_chunk_job *job = L->job;
    syntax_ctx *sc = job->syntax;
    const mark_cells &c = *L->c;
    const bool has_if = job->if_prog != nullptr;
    const bool has_w = job->weight_prog != nullptr;
    const bool mode3 = job->mode == 3;
    const int wkind = sc->weight_kind;
    const double dot = missing_double(0);
    return walk_records(dsa_sys.cur, a, b, [&](char *rec, int64_t i) {
        L->poll.tick();
        if (interp.break_flag) {
            job->rc = RC_BREAK;
            return false;
        }
        bool in = true;
        double wcell = dot;
        if (has_if) {
            double v = expr_eval_obs(sc, job->if_prog, i);
            if (v == 0.0) {
                in = false;
                if (has_w)
                    wcell = 0.0;
            }
        }
        if (in) {
            if (c.any_missing(rec) || (c.str_test && str_empty(job, i)))
                in = false;
            if (has_w) {
                double w = expr_eval_obs(sc, job->weight_prog, i);
                bool refused = !(w < dot) || (wkind == 8 ? w == 0.0 : w <= 0.0);
                if (refused) {
                    wcell = 0.0;
                    in = false;
                } else {
                    if (wkind == 2 && w != std::trunc(w)) {
                        job->rc = RC_NONINTEGER_FW;
                        return false;
                    }
                    if (wkind == 8)
                        L->iw += w;
                    wcell = w;
                }
            }
        }
        put_cell_double(rec, c.w_off, wcell);
        if (in) {
            if (mode3)
                put_cell_double(rec, c.o_off, sc->var_count > 0 && c.first_value(rec, i) != 0.0 ? 2.0 : 1.0);
            if (c.has_marker)
                rec[c.m_off] = 1;
            L->count++;
        } else {
            if (c.has_marker)
                rec[c.m_off] = 0;
            if (mode3)
                put_cell_double(rec, c.o_off, 0.0);
        }
        return true;
    });
}

// The same rule where it only reads the record: no if, no weight, no string
// test, every tested variable (and the outcome's) a double. Everything the
// loop needs lives in locals, and the poll count is kept in a local
// between the calls that reach the interval.
int64_t mark_run_plain(mark_loop *L, int64_t a, int64_t b)
{
    touse_chunk_job *job = L->job;
    const mark_cells &c = *L->c;
    const cell_run *runs = c.runs.data();
    const size_t n_runs = c.runs.size();
    const uint32_t m_off = c.m_off, o_off = c.o_off, w_off = c.w_off, y_off = c.first_off;
    const bool mode3 = job->mode == 3;
    const bool read_y = mode3 && job->syntax->var_count > 0;
    const double dot = missing_double(0);
    const int mode = L->poll.mode;
    const int32_t rate = L->poll.rate;
    int32_t calls = mode == 1 ? winpoll.calls : L->poll.counter;
    int64_t count = L->count;
    const int64_t stop = walk_records(dsa_sys.cur, a, b, [&](char *rec, int64_t) {
        if (mode == 1) {
            if (++calls >= rate) {
                winpoll.calls = calls - 1;
                win_poll(rate);
                calls = winpoll.calls;
            }
        } else if (mode == 2) {
            if (calls >= 0 && calls + 1 < rate) {
                ++calls;
            } else {
                win_poll_counter(&calls, rate);
            }
        }
        if (interp.break_flag) {
            job->rc = RC_BREAK;
            return false;
        }
        bool in = true;
        for (size_t j = 0; j < n_runs && in; j++)
            in = !doubles_missing(rec + runs[j].off, runs[j].n);
        put_cell_double(rec, w_off, dot);
        if (in) {
            if (mode3) {
                double y = 0.0;
                if (read_y)
                    std::memcpy(&y, rec + y_off, sizeof y);
                put_cell_double(rec, o_off, read_y && y != 0.0 ? 2.0 : 1.0);
            }
            rec[m_off] = 1;
            count++;
        } else {
            rec[m_off] = 0;
            if (mode3)
                put_cell_double(rec, o_off, 0.0);
        }
        return true;
    });
    if (mode == 1)
        winpoll.calls = calls;
    else
        L->poll.counter = calls;
    L->count = count;
    return stop;
}

// Marks [lo, hi) run by run, handing each run to the sink (null: none).
void mark_range(touse_chunk_job *job, int64_t lo, int64_t hi, int32_t thread, touse_run_sink *sink)
{
    job->count = 0;
    job->iweight_sum = 0.0;
    job->rc = 0;
    if (lo >= hi)
        return;
    mark_cells c;
    try {
        c.open(job);
    } catch (...) {
        job->rc = 909;
        fill_unreached(job, lo, hi);
        return;
    }
    mark_loop L{job, &c, {}};
    if (thread == 0) {
        L.poll.rate = winpoll.pollrate[0];
        L.poll.mode = job->serial ? 1 : 2;
#if KORVA_PARALLEL
        // A serial loop run by a worker of an enclosing region does not poll.
        if (job->serial && omp_in_parallel() && omp_get_thread_num() != 0)
            L.poll.mode = 0;
#endif
    }
    const bool y_plain = !(job->mode == 3 && job->syntax->var_count > 0) ||
                         (c.first_var > 0 && c.first_typ == ST_DOUBLE);
    const bool plain = job->if_prog == nullptr && job->weight_prog == nullptr && !c.str_test && c.all_double &&
                       c.has_marker && y_plain;
    int64_t stop = hi;
    for (int64_t a = lo; a < hi; a += RUN) {
        const int64_t b = a + RUN < hi ? a + RUN : hi;
        const int64_t at = plain ? mark_run_plain(&L, a, b) : mark_run_general(&L, a, b);
        if (at < b) {
            stop = at;
            break;
        }
        if (sink)
            sink->run(a, b - 1, sink->data);
        else if (job->sink)
            job->sink->piece_run(a, b - 1, job->piece, job->sink->data);
    }
    job->count = L.count;
    job->iweight_sum = L.iw;
    fill_unreached(job, stop, hi);
}

}  // namespace

void touse_mark_chunk(touse_chunk_job *job, int64_t lo, int64_t hi, int32_t thread)
{
    mark_range(job, lo, hi, thread, nullptr);
}

namespace {

// What the fill outside the in range writes into each record.
struct outside_job {
    dsa_store *s;
    int64_t first;
    uint32_t m_off, o_off, w_off;
    bool mode3;
};

void outside_piece(int64_t lo, int64_t hi, int32_t, void *data)
{
    const outside_job *j = static_cast<const outside_job *>(data);
    const double dot = missing_double(0);
    dsa_for_cells(j->s, touse.touse_weight_var, j->first + lo, j->first + hi - 1, [&](char *w, int64_t) {
        char *rec = w - j->w_off;
        rec[j->m_off] = 0;
        if (j->mode3)
            put_cell_double(rec, j->o_off, dot);
        put_cell_double(rec, j->w_off, dot);
    });
}

// Observations a..b outside the in range, in pieces on several threads
// when there are many: 0 in the byte marker, "." in the double outcome code
// and weight, as the serial fill writes them. False (nothing written) when
// the fill stays serial.
bool fill_outside_par(dsa_store *s, int mode, int64_t a, int64_t b)
{
    if (par_processors() == 1)
        return false;
    const int mv = touse.touse_var, ov = touse.touse_outcome_var, wv = touse.touse_weight_var;
    if (mv < 1 || wv < 1 || s->typ[mv - 1] != ST_BYTE || s->typ[wv - 1] != ST_DOUBLE)
        return false;
    if (mode == 3 && (ov < 1 || s->typ[ov - 1] != ST_DOUBLE))
        return false;
    const int64_t n = b - a + 1;
    int64_t chunk = n;
    bool parallel = false;
    par_partition(n, par_thresholds.MIN_SETFA, &chunk, &parallel);
    const int32_t threads = par.threads;
    par.threads = par_processors();
    if (!parallel || threads < 2)
        return false;
    outside_job job{s, a, s->off[mv - 1], mode == 3 ? s->off[ov - 1] : 0, s->off[wv - 1], mode == 3};
    par_for_chunks(n, chunk, threads, outside_piece, &job);
    return true;
}

// Creates the temporaries and writes their cells outside the in range: 0
// in the marker, the missing value in the other two.
int prepare(syntax_ctx *sc, int reuse, int mode)
{
    if (dsa_sys.cur == nullptr)
        return err_report(950);
    reserve_room((reuse ? 0 : 1) + (mode == 3 ? 1 : 0) + 1, (reuse ? 0 : 1) + (mode == 3 ? 8 : 0) + 8);
    // A failed creation leaves the temporaries made before it filled.
    std::vector<int> made;
    auto fail = [&](int rc) {
        for (int v : made)
            dsa_fill_new_var(dsa_sys.cur, v);
        return rc;
    };
    if (!reuse) {
        int v = make_temp(ST_BYTE);
        if (v < 0)
            return fail(-v);
        touse.touse_var = v;
        made.push_back(v);
    }
    touse.touse_outcome_var = 0;
    if (mode == 3) {
        int v = make_temp(ST_DOUBLE);
        if (v < 0)
            return fail(-v);
        touse.touse_outcome_var = v;
        made.push_back(v);
    }
    int v = make_temp(ST_DOUBLE);
    if (v < 0)
        return fail(-v);
    touse.touse_weight_var = v;
    dsa_store *s = dsa_sys.cur;
    int64_t N = (int64_t)dsa_nobs(s);
    auto outside = [&](int64_t a, int64_t b) {
        if (a > b)
            return;
        if (fill_outside_par(s, mode, a, b))
            return;
        for (int64_t i = a; i <= b; i++)
            dsa_put_byte(s, touse.touse_var, (uint64_t)i, 0);
        if (mode == 3)
            dsa_fill_new_var_range(s, touse.touse_outcome_var, (uint64_t)a, (uint64_t)b);
        dsa_fill_new_var_range(s, touse.touse_weight_var, (uint64_t)a, (uint64_t)b);
    };
    const int64_t last = sc->last < N ? sc->last : N;
    outside(1, sc->first - 1 < N ? sc->first - 1 : N);
    outside(last + 1 > sc->first ? last + 1 : sc->first, N);
    return 0;
}

// Whether this marking writes into the unfilled "(e)" (its every cell).
uint8_t unfilled_target(int reuse)
{
    return reuse && touse.esample_unfilled > 0 && touse.esample_unfilled == touse.touse_var ? 1 : 0;
}

touse_chunk_job job_for(syntax_ctx *sc, int reuse, int mode, int var_a, int var_s, int var_b)
{
    touse_chunk_job job{};
    job.syntax = sc;
    job.mode = mode;
    job.var_a = var_a;
    job.var_s = var_s;
    job.var_b = var_b;
    job.marker_made = reuse ? 0 : 1;
    if (var_s > 0) {
        storage_type t = dsa_sys.cur->typ[var_s - 1];
        job.s_is_str = storage_type_is_str(t) ? 1 : 0;
        job.s_is_strl = t == ST_STRL ? 1 : 0;
    }
    job.if_prog = sc->has_if ? sc->if_expr : nullptr;
    job.weight_prog = sc->has_weight ? sc->exp_expr : nullptr;
    return job;
}

// The count check at the end of both paths.
int finish(syntax_ctx *sc, int64_t count, double iweight_sum, int rc)
{
    sc->obs_count = count;
    if (rc)
        return rc;
    if (touse.touse_nocheck)
        return 0;
    bool iw = sc->has_weight && sc->weight_kind == 8;
    bool enough = iw ? iweight_sum > 0.0 : count >= 2;
    if (!enough) {
        const int code = count == 0 ? 2000 : 2001;
        err_report(code);
        return code;
    }
    return 0;
}

struct par_job {
    touse_chunk_job base;
    std::vector<touse_chunk_job> *pieces;
    int64_t first;
};

void par_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    par_job *pj = static_cast<par_job *>(data);
    touse_chunk_job &mine = (*pj->pieces)[piece];
    mine = pj->base;
    mine.piece = piece;
    // A compiled program carries evaluation state: every piece evaluates
    // private byte copies, with the string pool of the thread it runs on.
    compiled_expr *copies[2] = {nullptr, nullptr};
    compiled_expr *srcs[2] = {pj->base.if_prog, pj->base.weight_prog};
    int pool = 0;
#if KORVA_PARALLEL
    pool = omp_get_thread_num();
#endif
    for (int k = 0; k < 2; k++) {
        if (srcs[k] == nullptr)
            continue;
        copies[k] = static_cast<compiled_expr *>(std::malloc(sizeof(compiled_expr)));
        if (copies[k] == nullptr) {
            mine.rc = 909;
            std::free(copies[0]);
            fill_unreached(&mine, pj->first + lo, pj->first + hi);
            return;
        }
        std::memcpy(copies[k], srcs[k], sizeof(compiled_expr));
        copies[k]->pool_id = pool < STRVAL_POOLS && strval_sys.pool[pool].active ? pool : -1;
    }
    mine.if_prog = copies[0];
    mine.weight_prog = copies[1];
    touse_mark_chunk(&mine, pj->first + lo, pj->first + hi, piece);
    std::free(copies[0]);
    std::free(copies[1]);
}

}  // namespace

namespace {

int mark_serial(syntax_ctx *sc, int reuse, int mode, int var_a, int var_s, int var_b, touse_run_sink *sink)
{
    if (int rc = prepare(sc, reuse, mode))
        return rc;
    touse_chunk_job job = job_for(sc, reuse, mode, var_a, var_s, var_b);
    job.serial = 1;
    job.marker_unfilled = unfilled_target(reuse);
    // A taker of pieces takes the serial marking as its one piece.
    bool taken = sink != nullptr;
    if (sink && !sink->run) {
        taken = sink->piece_run && sink->pieces && sink->pieces(1, sink->data);
        job.sink = taken ? sink : nullptr;
        job.piece = 0;
        mark_range(&job, sc->first, sc->last + 1, 0, nullptr);
    } else {
        mark_range(&job, sc->first, sc->last + 1, 0, sink);
    }
    if (job.marker_unfilled)
        touse.esample_unfilled = 0;
    if (sink)
        sink->covered = taken && job.rc == 0 ? 1 : 0;
    if (job.rc == RC_NONINTEGER_FW || job.rc == 909)
        err_report(job.rc);
    return finish(sc, job.count, job.iweight_sum, job.rc);
}

}  // namespace

int touse_mark_serial(syntax_ctx *sc, int reuse, int mode, int var_a, int var_s, int var_b)
{
    return mark_serial(sc, reuse, mode, var_a, var_s, var_b, nullptr);
}

int touse_mark(syntax_ctx *sc, int reuse, int mode, int var_a, int var_s, int var_b)
{
    return touse_mark_sink(sc, reuse, mode, var_a, var_s, var_b, nullptr);
}

int touse_mark_sink(syntax_ctx *sc, int reuse, int mode, int var_a, int var_s, int var_b, touse_run_sink *sink)
{
    if (sink)
        sink->covered = 0;
    // An unfilled "(e)" that this marking will not write whole (it is not
    // the marker, or an if or weight expression might read it) is filled
    // first.
    if (touse.esample_unfilled &&
        !(reuse && touse.esample_unfilled == touse.touse_var && !sc->has_if && !sc->has_weight))
        esample_fill_unfilled();
    int64_t n = sc->last - sc->first + 1;
    bool parallel = false;
    int64_t chunk = n;
    if (par_processors() != 1 && n > 0 && (!sc->has_weight || (sc->exp_expr && sc->exp_expr->parallel_safe)) &&
        (!sc->has_if || (sc->if_expr && sc->if_expr->parallel_safe))) {
        par_partition(n, par_thresholds.MIN_SETFA, &chunk, &parallel);
        parallel = parallel && par.threads > 1;
    }
    if (!parallel)
        return mark_serial(sc, reuse, mode, var_a, var_s, var_b, sink);
    const int32_t threads = par.threads;
    if (int rc = prepare(sc, reuse, mode))
        return rc;
    touse_chunk_job base = job_for(sc, reuse, mode, var_a, var_s, var_b);
    base.marker_unfilled = unfilled_target(reuse);
    int64_t pieces = (n + chunk - 1) / chunk;
    const bool taken = sink && !sink->run && sink->piece_run && sink->pieces && sink->pieces(pieces, sink->data);
    base.sink = taken ? sink : nullptr;
    // Each piece keeps its own count and iweight sum; they are added in
    // piece order afterwards so that the sum is the same on every run.
    std::vector<touse_chunk_job> slots;
    try {
        slots.resize((size_t)pieces);
    } catch (...) {
        fill_unreached(&base, sc->first, sc->last + 1);
        if (base.marker_unfilled)
            touse.esample_unfilled = 0;
        return err_report(909);
    }
    par_job pj{base, &slots, sc->first};
    par_for_chunks(n, chunk, threads, par_piece, &pj);
    if (base.marker_unfilled)
        touse.esample_unfilled = 0;
    int64_t count = 0;
    double iw = 0.0;
    int rc = 0;
    for (const touse_chunk_job &j : slots) {
        count += j.count;
        iw += j.iweight_sum;
        if (rc == 0 && j.rc)
            rc = j.rc;
    }
    if (sink)
        sink->covered = taken && rc == 0 ? 1 : 0;
    if (rc == RC_NONINTEGER_FW || rc == 909)
        err_report(rc);
    return finish(sc, count, iw, rc);
}

namespace {

struct zero_job {
    dsa_store *s;
    int v;
};

void zero_piece(int64_t lo, int64_t hi, int32_t, void *data)
{
    const zero_job *z = static_cast<const zero_job *>(data);
    dsa_for_cells(z->s, z->v, lo + 1, hi, [](char *p, int64_t) { *p = 0; });
}

// Writes 0 into every cell of the byte variable v, in pieces of the
// observations on the granted threads.
void zero_byte_var(dsa_store *s, int v, int64_t N)
{
    int64_t chunk = N;
    bool parallel = false;
    if (par_processors() > 1)
        par_partition(N, par_thresholds.MIN_SETFA, &chunk, &parallel);
    zero_job z{s, v};
    if (!parallel || par.threads < 2) {
        zero_piece(0, N, 0, &z);
        return;
    }
    par_for_chunks(N, chunk, par.threads, zero_piece, &z);
}

}  // namespace

namespace {

// Finds or creates "(e)"; a new one is filled with 0 unless unfilled, when
// it is left to the marking (touse.esample_unfilled).
int ensure(bool unfilled)
{
    int v = varname_find_exact(ESAMPLE_NAME);
    if (v > 0) {
        touse.touse_var = v;
        return 0;
    }
    dsa_store *s = dsa_sys.cur;
    if (s == nullptr || (s->K == 0 && dsa_nobs(s) == 0)) {
        touse.touse_var = 0;
        return 0;
    }
    // Made unfilled: every observation is written 0 here at once.
    interp.varname_internal = 1;
    interp.defer_var_fill = 1;
    int rc = varname_check_new(ESAMPLE_NAME, ST_BYTE);
    interp.varname_internal = 0;
    interp.defer_var_fill = 0;
    if (rc) {
        touse.touse_var = 0;
        return rc;
    }
    v = (int)s->K;
    if (interp.unfilled_var == v) {
        interp.unfilled_var = 0;
        dsa_fill_new_var_range(s, v, 0, 0);
    }
    interp.committed_vars = v;
    touse.touse_var = v;
    int64_t N = (int64_t)dsa_nobs(s);
    if (unfilled && N > 0) {
        touse.esample_unfilled = v;
        return 0;
    }
    if (N > 0)
        zero_byte_var(s, v, N);
    return 0;
}

}  // namespace

int esample_ensure()
{
    esample_fill_unfilled();
    return ensure(false);
}

int esample_ensure_unfilled()
{
    esample_fill_unfilled();
    return ensure(true);
}

void esample_fill_unfilled()
{
    const int v = touse.esample_unfilled;
    touse.esample_unfilled = 0;
    dsa_store *s = dsa_sys.cur;
    if (v < 1 || s == nullptr || v > (int)s->K || varname_find_exact(ESAMPLE_NAME) != v)
        return;
    const int64_t N = (int64_t)dsa_nobs(s);
    if (N > 0)
        zero_byte_var(s, v, N);
}
