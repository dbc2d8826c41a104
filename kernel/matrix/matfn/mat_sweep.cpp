// Sweep inversion of symmetric matrices: see the header.
#include "kernel/matrix/matfn/mat_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_kernels.h"
#include "kernel/matrix/matfn/sweep_team.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

sweep_settings sweep_cfg;

namespace {

const char SAVED_NAME[] = "matrin3";

struct rows_job {
    double *A;
    int64_t stride;
    int32_t n;
    const uint8_t *status;
    int32_t k;
    const double *pk;
};

void rows_piece(int64_t lo, int64_t hi, int32_t, void *data)
{
    const rows_job *j = static_cast<const rows_job *>(data);
    sweep_update_rows(j->A, j->stride, j->n, j->status, j->k, j->pk, static_cast<int32_t>(lo),
                      static_cast<int32_t>(hi));
}

void trace_text(const char *text)
{
    interp.output_level = 0;
    disp_text(text);
}

// The pivot of step j: the forced order first, then the largest current
// diagonal among the pivots not swept (keep only at the last step). The
// diagonal element i is diag[i * dstep].
int32_t choose_pivot(const double *diag, int64_t dstep, int32_t n, const uint8_t *status, int32_t first,
                     const int32_t *order, int32_t *order_pos, int32_t keep_rel, int32_t step)
{
    if (!sweep_cfg.choose) return step;
    if (order && order[*order_pos] >= 0) return order[(*order_pos)++] - first;
    if (keep_rel >= 0 && step == n - 1) return keep_rel;
    int32_t best = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (status[i] != 0 || i == keep_rel) continue;
        if (best < 0 || diag[i * dstep] > diag[best * dstep]) best = i;
    }
    return best < 0 ? step : best;
}

void trace_pivot(int32_t k, double d, double tol)
{
    char line[80];
    std::snprintf(line, sizeof line, "*%2d %12.5e %12.5e", k, d, tol);
    trace_text(line);
}

// A dropped pivot: its column above the diagonal and its row from the
// diagonal on become 0.
void drop_pivot(double *B, int64_t stride, int32_t n, int32_t k)
{
    for (int32_t i = 0; i < k; ++i) B[i * stride + k] = 0;
    for (int32_t j = k; j < n; ++j) B[k * stride + j] = 0;
}

void copy_upper_to_lower(double *B, int64_t stride, int32_t rlo, int32_t rhi)
{
    for (int32_t i = rlo; i < rhi; ++i)
        for (int32_t j = 0; j < i; ++j) B[i * stride + j] = B[j * stride + i];
}

// The steps' pivot choices and their trace for the team's steps.
struct team_steps {
    int32_t n, first, keep_rel;
    const int32_t *order;
    int32_t order_pos = 0;
};

int64_t team_choose(void *ctx, const double *diag, const uint8_t *status, int64_t s)
{
    team_steps &t = *static_cast<team_steps *>(ctx);
    return choose_pivot(diag, 1, t.n, status, t.first, t.order, &t.order_pos, t.keep_rel, static_cast<int32_t>(s));
}

bool team_step(void *ctx, int64_t p, double d, double tol, bool drop)
{
    const team_steps &t = *static_cast<const team_steps *>(ctx);
    if (sweep_cfg.trace) {
        trace_pivot(static_cast<int32_t>(p) + t.first, d, tol);
        if (drop) trace_text("*");
        trace_text("\n");
    }
    return interp_poll_break(winpoll.pollrate[0]);
}

struct mirror_job {
    double *B;
    int64_t stride;
};

void mirror_piece(int64_t lo, int64_t hi, int32_t, void *data)
{
    const mirror_job *j = static_cast<const mirror_job *>(data);
    copy_upper_to_lower(j->B, j->stride, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
}

// One pivot with its pivot row in pk: the row update runs on several
// threads when the partitioner says so; each row is written by one thread.
void pivot_with_row(double *A, int64_t stride, int32_t n, uint8_t *status, int32_t k, double *pk)
{
    sweep_pivot_row(A, stride, n, status, k, pk);
    rows_job job{A, stride, n, status, k, pk};
    int32_t chunk = n;
    bool parallel = false;
    par_partition32(n, static_cast<int32_t>(par_thresholds.MIN_MATRIN2), &chunk, &parallel);
    if (parallel && par.threads > 1)
        par_for_chunks(n, chunk, par.threads, rows_piece, &job);
    else
        sweep_update_rows(A, stride, n, status, k, pk, 0, n);
    sweep_finish_pivot(A, stride, n, status, k);
}

}  // namespace

void sweep_pivot(double *A, int64_t stride, int32_t n, uint8_t *status, int32_t k)
{
    double *pk = static_cast<double *>(mem_alloc(static_cast<size_t>(n) * sizeof(double)));
    if (!pk) return;
    pivot_with_row(A, stride, n, status, k, pk);
    mem_free(pk);
}

void sweep_trace(const char *label, const double *A, int64_t stride, int32_t first, int32_t last)
{
    trace_text((std::string("matrin ") + label).c_str());
    for (int32_t i = first; i <= last; ++i) {
        trace_text("\n");
        for (int32_t j = first; j <= i; ++j) {
            char cell[40];
            std::snprintf(cell, sizeof cell, " %12.5e ", A[i * stride + j]);
            trace_text(cell);
        }
    }
    trace_text("\n");
}

int mat_invsym_sweep(double *A, int32_t first, int32_t last, const int32_t *order, int32_t keep)
{
    return mat_invsym_sweep_stride(A, ksettings.matsize, first, last, order, keep);
}

int mat_invsym_sweep_stride(double *A, int64_t stride, int32_t first, int32_t last, const int32_t *order,
                            int32_t keep)
{
    const int32_t n = last - first + 1;
    if (n <= 0) return 0;
    double *B = A + first * stride + first;
    // Per pivot its tolerance and status, and the pivot row of a sweep.
    const size_t bytes = static_cast<size_t>(n) * (2 * sizeof(double) + 1);
    char *work = static_cast<char *>(mem_alloc(bytes));
    if (!work) return err_report(909);
    double *tol = reinterpret_cast<double *>(work);
    double *pk = tol + n;
    uint8_t *status = reinterpret_cast<uint8_t *>(pk + n);
    if (sweep_cfg.trace) sweep_trace("input", A, stride, first, last);
    int rc = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (interp_poll_break(winpoll.pollrate[0])) {
            rc = 1;
            break;
        }
        double &d = B[k * stride + k];
        if (d < 0) d = 0;
        tol[k] = d == 0 ? sweep_cfg.reltol : std::fmax(sweep_cfg.reltol * d, sweep_cfg.abstol);
        status[k] = 0;
    }
    const int32_t keep_rel = keep >= first && keep <= last ? keep - first : -1;
    bool team = false;
    // The row loop's plan depends on n alone, so one plan serves every step.
    int32_t chunk = n;
    bool parallel = false;
    if (rc == 0) par_partition32(n, static_cast<int32_t>(par_thresholds.MIN_MATRIN2), &chunk, &parallel);
    if (rc == 0 && parallel && par.threads > 1) {
        // The steps on a team of threads that stays together for the whole
        // inversion, then the copy into the lower triangle in pieces (row i
        // copies i elements: eight pieces per thread, dealt out in turn,
        // give every thread nearly the same share).
        team_steps t{n, first, keep_rel, order};
        const sweep_team_calls calls{team_choose, team_step, nullptr, &t};
        const int done = sweep_team_run(B, stride, n, status, tol, par.threads, calls);
        if (done != 2) {
            team = true;
            rc = done;
            if (rc == 0) {
                mirror_job job{B, stride};
                par_for_chunks(n, std::max<int32_t>(1, (n + 8 * par.threads - 1) / (8 * par.threads)), par.threads,
                               mirror_piece, &job);
            }
        }
    }
    int32_t order_pos = 0;
    for (int32_t step = 0; step < n && rc == 0 && !team; ++step) {
        const int32_t k = choose_pivot(B, stride + 1, n, status, first, order, &order_pos, keep_rel, step);
        const double d = B[k * stride + k];
        if (sweep_cfg.trace) trace_pivot(k + first, d, tol[k]);
        if (tol[k] > d) {
            status[k] = 2;
            drop_pivot(B, stride, n, k);
            if (sweep_cfg.trace) trace_text("*");
        } else {
            pivot_with_row(B, stride, n, status, k, pk);
        }
        if (sweep_cfg.trace) trace_text("\n");
        if (interp_poll_break(winpoll.pollrate[0])) rc = 1;
    }
    if (rc == 0) {
        if (!team) copy_upper_to_lower(B, stride, 0, n);
        if (sweep_cfg.trace) sweep_trace("output", A, stride, first, last);
        if (interp_poll_break(winpoll.pollrate[0])) rc = 1;
    }
    mem_free(work);
    return rc;
}

int mat_invsym_tmp(double *A, int32_t n)
{
    const int64_t ms = ksettings.matsize;
    const int32_t m = n + 1;
    sweep_cfg.ridge = 0;
    if (!mat_store(SAVED_NAME, MAT_SYMMETRIC, A, ms, 0, n, 0, n)) return 950;
    matrix_handle saved;
    mat_lookup(SAVED_NAME, &saved);
    double b = 1;
    int rc = 0;
    for (;;) {
        if ((rc = mat_invsym_sweep(A, 0, n, nullptr, -1))) break;
        bool dropped = false;
        for (int32_t i = 0; i < m; ++i)
            if (A[i * ms + i] == 0 && mat_el(&saved, i, i) != 0) dropped = true;
        if (!dropped || interp.break_flag) break;
        // The saved block must be a finite matrix and its inflated diagonal
        // finite; otherwise no ridge can help and the last inversion stands.
        bool hopeless = !std::isfinite(b);
        for (int32_t i = 0; i < m && !hopeless; ++i)
            for (int32_t j = 0; j <= i; ++j) {
                const double v = mat_el(&saved, i, j);
                if (mat_is_missing(v) || !std::isfinite(v)) hopeless = true;
            }
        for (int32_t i = 0; i < m && !hopeless; ++i) {
            const double a = mat_el(&saved, i, i);
            if (!std::isfinite(a + std::fabs(a) * b)) hopeless = true;
        }
        sweep_cfg.ridge = 1;
        if (hopeless) break;
        mat_copy_out(SAVED_NAME, A, ms);
        for (int32_t i = 0; i < m; ++i) {
            double &a = A[i * ms + i];
            a = a + std::fabs(a) * b;
        }
        b *= 2;
    }
    mat_drop_with_stripes(SAVED_NAME, matst.matrix_class);
    return rc ? rc : interp.break_flag;
}
