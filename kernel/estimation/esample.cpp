// Estimation-sample marking, serial and parallel, and the hidden e(sample)
// variable "(e)".
#include "kernel/estimation/esample.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/data/dsa_cell.h"
#include "kernel/data/dsa_store.h"
#include "kernel/data/dsa_types.h"
#include "kernel/data/dsa_vars.h"
#include "kernel/data/strl_gso.h"
#include "kernel/estimation/est_neighbours.h"
#include "kernel/expr/compiled_expr.h"
#include "kernel/expr/expr_eval.h"
#include "kernel/expr/expr_vm.h"
#include "kernel/expr/strval.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/mem_block.h"
#include "kernel/interp/parallel.h"
#include "kernel/interp/varname.h"
#include "kernel/matrix/syntax_ctx.h"
#include "kernel/winhost/win_poll.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

// Shared by all marking calls: it holds the numbers of the marker, outcome and weight variables
// that touse_mark_chunk writes to, so these must be set before a pass starts.
touse_state touse;

namespace {

constexpr int RC_BREAK = 1;
constexpr int RC_NONINTEGER_FW = 401;

// A new "_delete" variable of the type, made without name checks; its
// number, or minus the creation's code.
int make_temp(storage_type type)
{
    // The flag is cleared right after the call and before rc is tested, so a failed creation can't
    // leave it set for later names.
    interp.varname_internal = 1;
    int rc = varname_check_new("_delete", type);
    interp.varname_internal = 0;
    if (rc)
        return -rc;
    // The new variable is the last one, so K is its number. Variable numbers are positive, so
    // callers can tell a failure by the sign alone.
    return (int)dsa_sys.cur->K;
}

bool num_missing(int v, int64_t obs)
{
    // Missing values sort above every number, so "not below the smallest missing" catches them
    // all; the negated form also treats a NaN as missing.
    return !(expr_cell_number(v, obs) < missing_double(0));
}

bool str_empty(const touse_chunk_job *job, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    if (job->s_is_strl) {
        Dsablob *node = nullptr;
        gso_header *value = nullptr;
        dsa_get_strl(&node, &value, s, job->var_s, (uint64_t)obs);
        // A strL cell with no stored value is an empty string. A text value with storlen 1 holds
        // only its NUL and is empty too, while other types are judged by storlen as it stands.
        if (value == nullptr)
            return true;
        int64_t len = value->storlen;
        if (value->type == 130 && len > 0)
            len -= 1;   // a text value counts its terminating NUL
        return len == 0;
    }
    return dsa_cell_at(s, job->var_s, (uint64_t)obs)[0] == '\0';
}

void put_marker(int v, int64_t obs, int8_t x)
{
    dsa_put_byte(dsa_sys.cur, v, (uint64_t)obs, x);
}

void put_double(int v, int64_t obs, double x)
{
    dsa_put_double(dsa_sys.cur, v, (uint64_t)obs, x);
}

}  // namespace

// Marks observations lo to hi - 1 and leaves count, iweight_sum and rc in the job. On an early
// return the rest of the range is left unmarked, so the caller must look at rc before using the
// marker.
void touse_mark_chunk(touse_chunk_job *job, int64_t lo, int64_t hi, int32_t thread)
{
    syntax_ctx *sc = job->syntax;
    const bool has_if = job->if_prog != nullptr;
    const bool has_w = job->weight_prog != nullptr;
    const int wkind = sc->weight_kind;
    const int mv = touse.touse_var, ov = touse.touse_outcome_var, wv = touse.touse_weight_var;
    const double dot = missing_double(0);
    int32_t poll_counter = 0;
    job->count = 0;
    job->iweight_sum = 0.0;
    job->rc = 0;
    for (int64_t i = lo; i < hi; i++) {
        // Only the caller numbered 0 polls; in the parallel path that is the first piece. The
        // others just read the shared break_flag, so a Break stops each of them at its next
        // observation.
        if (thread == 0)
            win_poll_counter(&poll_counter, winpoll.pollrate[0]);
        if (interp.break_flag) {
            job->rc = RC_BREAK;
            return;
        }
        bool in = true;
        if (has_if) {
            double c = expr_eval_obs(sc, job->if_prog, i);
            // Only an exact zero excludes. A missing result is not zero, so it keeps the
            // observation in.
            if (c == 0.0) {
                in = false;
                // The weight is not evaluated for an observation that the condition excludes, so
                // its cell is filled with 0 here.
                if (has_w)
                    put_double(wv, i, 0.0);
            }
        }
        if (in) {
            for (int k = 0; k < sc->var_count && in; k++) {
                int v = sc->varlist[k];
                // Entries of 0 or below in the varlist are not variable numbers and are skipped.
                if (v > 0 && num_missing(v, i))
                    in = false;
            }
            if (in && job->var_a && num_missing(job->var_a, i))
                in = false;
            if (in && job->var_s) {
                if (job->s_is_str || job->s_is_strl) {
                    if (str_empty(job, i))
                        in = false;
                } else if (num_missing(job->var_s, i)) {
                    in = false;
                }
            }
            if (in && job->var_b && num_missing(job->var_b, i))
                in = false;
            if (has_w) {
                double w = expr_eval_obs(sc, job->weight_prog, i);
                // Kind 8 refuses just zero and missing weights, the other kinds refuse negative
                // ones as well: -1 passes with kind 8 and excludes the observation with kind 2.
                bool refused = !(w < dot) || (wkind == 8 ? w == 0.0 : w <= 0.0);
                if (refused) {
                    put_double(wv, i, 0.0);
                    in = false;
                } else {
                    // A fractional frequency weight such as 2.5 ends the whole pass. The code is
                    // only stored here; the callers report it, so the message comes once and not
                    // from inside a piece.
                    if (wkind == 2 && w != std::trunc(w)) {
                        job->rc = RC_NONINTEGER_FW;
                        return;
                    }
                    if (wkind == 8)
                        job->iweight_sum += w;
                    put_double(wv, i, w);
                }
            }
        }
        if (in) {
            // Mode 3 recodes the first variable: 0 becomes 1 and any other value 2, which leaves 0
            // free for excluded observations.
            if (job->mode == 3)
                put_double(ov, i, sc->var_count > 0 && expr_cell_number(sc->varlist[0], i) != 0.0 ? 2.0 : 1.0);
            put_marker(mv, i, 1);
            job->count++;
        } else {
            put_marker(mv, i, 0);
            if (job->mode == 3)
                put_double(ov, i, 0.0);
        }
    }
}

namespace {

// Creates the temporaries and zeroes the marker outside the in range.
int prepare(syntax_ctx *sc, int reuse, int mode)
{
    if (dsa_sys.cur == nullptr)
        return err_report(950);
    // With reuse the marker is whatever variable touse_var already names, and its old marks are
    // overwritten.
    if (!reuse) {
        int v = make_temp(ST_BYTE);
        if (v < 0)
            return -v;
        touse.touse_var = v;
    }
    // Cleared first so that a number left by an earlier mode 3 call can't be taken for a current
    // variable.
    touse.touse_outcome_var = 0;
    if (mode == 3) {
        int v = make_temp(ST_DOUBLE);
        if (v < 0)
            return -v;
        touse.touse_outcome_var = v;
    }
    // Created even without weights; touse_mark_chunk then never writes to it.
    int v = make_temp(ST_DOUBLE);
    if (v < 0)
        return -v;
    touse.touse_weight_var = v;
    int64_t N = (int64_t)dsa_nobs(dsa_sys.cur);
    // The marking loop visits only first to last, so the rest is zeroed here. With N = 10 and a
    // range of 3 to 5, these two loops write 1 to 2 and 6 to 10.
    for (int64_t i = 1; i < sc->first && i <= N; i++)
        put_marker(touse.touse_var, i, 0);
    for (int64_t i = sc->last + 1; i <= N; i++)
        put_marker(touse.touse_var, i, 0);
    return 0;
}

touse_chunk_job job_for(syntax_ctx *sc, int mode, int var_a, int var_s, int var_b)
{
    // The braces zero every field, so the string flags are 0 when there is no var_s.
    touse_chunk_job job{};
    job.syntax = sc;
    job.mode = mode;
    job.var_a = var_a;
    job.var_s = var_s;
    job.var_b = var_b;
    if (var_s > 0) {
        // Variable numbers start at 1 but typ starts at 0.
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
    // Stored before the error test, so obs_count is set on failure too.
    sc->obs_count = count;
    if (rc)
        return rc;
    if (touse.touse_nocheck)
        return 0;
    bool iw = sc->has_weight && sc->weight_kind == 8;
    // Iweights may be negative, so their sum must be positive; other cases need two observations.
    // No observations give 2000; one observation, or iweights of 1 and -1, give 2001.
    bool enough = iw ? iweight_sum > 0.0 : count >= 2;
    if (!enough) {
        const int code = count == 0 ? 2000 : 2001;
        err_report(code);
        return code;
    }
    return 0;
}

// What all pieces share. They read base and first, and each writes only to its own slot of pieces,
// so no lock is needed.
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
            return;
        }
        std::memcpy(copies[k], srcs[k], sizeof(compiled_expr));
        // The byte copy brought along the source's pool number; it is replaced by this thread's
        // pool, or by -1 if that pool is not active.
        copies[k]->pool_id = pool < STRVAL_POOLS && strval_sys.pool[pool].active ? pool : -1;
    }
    mine.if_prog = copies[0];
    mine.weight_prog = copies[1];
    // Piece ranges count from 0 and are shifted to observation numbers: with first = 101, the
    // range 0 to 50 marks observations 101 to 150.
    touse_mark_chunk(&mine, pj->first + lo, pj->first + hi, piece);
    // From here on the program pointers in the slot must not be used; the merge reads only its
    // count, sum and code.
    std::free(copies[0]);
    std::free(copies[1]);
}

}  // namespace

int touse_mark_serial(syntax_ctx *sc, int reuse, int mode, int var_a, int var_s, int var_b)
{
    if (int rc = prepare(sc, reuse, mode))
        return rc;
    touse_chunk_job job = job_for(sc, mode, var_a, var_s, var_b);
    // The serial loop polls before every observation.
    int32_t saved = winpoll.pollrate[0];
    winpoll.pollrate[0] = 1;
    touse_mark_chunk(&job, sc->first, sc->last + 1, 0);
    // The poll rate is global, so it is put back before any return.
    winpoll.pollrate[0] = saved;
    // Other codes from the loop, such as a Break, are returned without a message.
    if (job.rc == RC_NONINTEGER_FW)
        err_report(RC_NONINTEGER_FW);
    return finish(sc, job.count, job.iweight_sum, job.rc);
}

int touse_mark(syntax_ctx *sc, int reuse, int mode, int var_a, int var_s, int var_b)
{
    int64_t n = sc->last - sc->first + 1;
    bool parallel = false;
    int64_t chunk = n;
    // Threads are considered only if each expression in use is marked parallel_safe; otherwise the
    // serial path runs.
    if (par_processors() != 1 && n > 0 && (!sc->has_weight || (sc->exp_expr && sc->exp_expr->parallel_safe)) &&
        (!sc->has_if || (sc->if_expr && sc->if_expr->parallel_safe))) {
        par_partition(n, par_thresholds.MIN_SETFA, &chunk, &parallel);
        parallel = parallel && par.threads > 1;
    }
    if (!parallel)
        return touse_mark_serial(sc, reuse, mode, var_a, var_s, var_b);
    const int32_t threads = par.threads;
    // Called only once the parallel path is certain, because touse_mark_serial runs prepare itself
    // and a second call would create the temporaries twice.
    if (int rc = prepare(sc, reuse, mode))
        return rc;
    // Rounds up so that a short last piece gets a slot: 1000 observations in chunks of 300 make 4
    // pieces.
    int64_t pieces = (n + chunk - 1) / chunk;
    // Each piece keeps its own count and iweight sum; they are added in
    // piece order afterwards so that the sum is the same on every run.
    std::vector<touse_chunk_job> slots;
    try {
        slots.resize((size_t)pieces);
    } catch (...) {
        return err_report(909);
    }
    par_job pj{job_for(sc, mode, var_a, var_s, var_b), &slots, sc->first};
    par_for_chunks(n, chunk, threads, par_piece, &pj);
    int64_t count = 0;
    double iw = 0.0;
    int rc = 0;
    for (const touse_chunk_job &j : slots) {
        count += j.count;
        iw += j.iweight_sum;
        // The failing piece with the lowest number decides the code, not the one that failed first
        // in time.
        if (rc == 0 && j.rc)
            rc = j.rc;
    }
    if (rc == RC_NONINTEGER_FW || rc == 909)
        err_report(rc);
    return finish(sc, count, iw, rc);
}

int esample_ensure()
{
    int v = varname_find_exact(ESAMPLE_NAME);
    // An existing variable is kept with its marks; only a newly created one is zeroed below.
    if (v > 0) {
        touse.touse_var = v;
        return 0;
    }
    dsa_store *s = dsa_sys.cur;
    if (s == nullptr || (s->K == 0 && dsa_nobs(s) == 0)) {
        // With no data at all this succeeds with touse_var at 0, so a return of 0 does not promise
        // that there is a variable.
        touse.touse_var = 0;
        return 0;
    }
    interp.varname_internal = 1;
    int rc = varname_check_new(ESAMPLE_NAME, ST_BYTE);
    interp.varname_internal = 0;
    if (rc) {
        touse.touse_var = 0;
        return rc;
    }
    v = (int)s->K;
    interp.committed_vars = v;
    touse.touse_var = v;
    int64_t N = (int64_t)dsa_nobs(s);
    for (int64_t i = 1; i <= N; i++)
        put_marker(v, i, 0);
    return 0;
}

// Returns the number of variables without the e(sample) variable. It moves that variable to the
// end but does not lower K itself: with K = 12 and the variable at 5, it goes to 12 and 11 is
// returned.
int esample_var_drop()
{
    dsa_store *s = dsa_sys.cur;
    if (s == nullptr)
        return 0;
    int v = varname_find_last_e();
    int K = (int)s->K;
    if (v <= 0)
        return K;
    if (v != K)
        dsa_move_var(v, K, &interp.syntax, 1);
    // Given the old position, not the one it was moved to.
    kv_views_drop_var(v);
    return K - 1;
}
