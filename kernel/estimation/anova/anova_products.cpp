// The estimable-function product and its snapping; see anova_products.h.
#include "kernel/estimation/anova/anova_products.h"

#include <cmath>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/matrix/matfn/mat_sweep.h"

namespace {

struct product_job {
    double *P;
    int64_t stride;
    const double *A;
    int64_t a_cols;
    const double *B;
    int64_t b_cols;
    int32_t n;
};

// Rows lo..hi-1 of the product. Every entry (i, k) receives its products
// A[i][l] B[l][k] in increasing l, one rounding per product and per sum;
// the loops only choose which entries are worked on together: four rows
// share each block of columns of four rows of B, so that B is read from
// cache rather than memory. Only the piece on the interpreter's thread
// (piece 0) polls for Break; every piece stops at a row boundary once it
// is set.
constexpr int32_t COL_BLOCK = 512;

void product_rows(const product_job &j, int64_t lo, int64_t hi, bool poller)
{
    const int32_t n = j.n;
    for (int64_t i0 = lo; i0 < hi; i0 += 4) {
        if (poller) win_poll(winpoll.pollrate[0]);
        if (interp.break_flag) return;
        const int64_t rows = hi - i0 < 4 ? hi - i0 : 4;
        for (int64_t r = 0; r < rows; ++r) {
            double *p = j.P + (i0 + r) * j.stride;
            for (int32_t k = 0; k < n; ++k) p[k] = 0.0;
        }
        for (int32_t kb = 0; kb < n; kb += COL_BLOCK) {
            const int32_t ke = n - kb < COL_BLOCK ? n : kb + COL_BLOCK;
            int32_t l = 0;
            for (; l + 4 <= n; l += 4) {
                const double *b0 = j.B + (int64_t)l * j.b_cols, *b1 = b0 + j.b_cols, *b2 = b1 + j.b_cols,
                             *b3 = b2 + j.b_cols;
                for (int64_t r = 0; r < rows; ++r) {
                    const double *a = j.A + (i0 + r) * j.a_cols + l;
                    const double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
                    double *p = j.P + (i0 + r) * j.stride;
                    for (int32_t k = kb; k < ke; ++k) {
                        double v = p[k];
                        v = v + a0 * b0[k];
                        v = v + a1 * b1[k];
                        v = v + a2 * b2[k];
                        v = v + a3 * b3[k];
                        p[k] = v;
                    }
                }
            }
            for (; l < n; ++l) {
                const double *b = j.B + (int64_t)l * j.b_cols;
                for (int64_t r = 0; r < rows; ++r) {
                    const double a = j.A[(i0 + r) * j.a_cols + l];
                    double *p = j.P + (i0 + r) * j.stride;
                    for (int32_t k = kb; k < ke; ++k) p[k] = p[k] + a * b[k];
                }
            }
        }
    }
}

void product_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    product_rows(*static_cast<const product_job *>(data), lo, hi, piece == 0);
}

struct snap_job {
    double *P;
    int64_t stride;
    int32_t m;
};

void snap_rows(const snap_job &j, int64_t lo, int64_t hi, bool poller)
{
    for (int64_t i = lo; i < hi; ++i) {
        if (poller) win_poll(winpoll.pollrate[0]);
        if (interp.break_flag) return;
        double *row = j.P + i * j.stride;
        for (int32_t c = 0; c <= j.m; ++c) row[c] = anova_snap_value(row[c]);
    }
}

void snap_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    snap_rows(*static_cast<const snap_job *>(data), lo, hi, piece == 0);
}

// The partitioner's plan for R rows: the thread count, or 1 to stay serial.
int32_t plan(int32_t rows, int32_t *chunk)
{
    *chunk = rows;
    if (par_processors() <= 1 || rows <= 0) return 1;
    bool parallel = false;
    par_partition32(rows, (int32_t)par_thresholds.MIN_ANOVA, chunk, &parallel);
    if (!parallel || par.threads <= 1) {
        *chunk = rows;
        return 1;
    }
    return par.threads;
}

}  // namespace

double anova_snap_value(double x)
{
    if (x == 0.0) return x;
    const double a = std::fabs(x);
    if (!(a < 32000.0)) return x;
    const int32_t k = (int32_t)(a + 0.5);
    const double f = (double)k;
    double d = a > f ? a - f : f - a;
    if (k != 0) d = d / f;
    if (d < 1e-7) return x < 0 ? -f : f;
    return x;
}

int anova_matmul_par(double *P, int64_t stride, const double *A, int64_t a_cols, const double *B, int64_t b_cols,
                     int32_t n)
{
    if (n > 0) {
        product_job job{P, stride, A, a_cols, B, b_cols, n};
        int32_t chunk = n;
        const int32_t threads = plan(n, &chunk);
        if (threads > 1) par_for_chunks(n, chunk, threads, product_piece, &job);
        else product_rows(job, 0, n, true);
    }
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}

int anova_snap_integers(double *P, int64_t stride, int32_t m)
{
    if (m >= 0) {
        snap_job job{P, stride, m};
        int32_t chunk = m + 1;
        const int32_t threads = plan(m + 1, &chunk);
        if (threads > 1) par_for_chunks(m + 1, chunk, threads, snap_piece, &job);
        else snap_rows(job, 0, m + 1, true);
    }
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}

int anova_sweep_about_means(double *A, int64_t stride, int32_t first, int32_t last, const double *centred)
{
    auto at = [A, stride](int64_t i, int64_t j) -> double & { return A[i * stride + j]; };
    const double n = at(first, first);
    if (!(n > 0)) return mat_invsym_sweep_stride(A, stride, first, last, nullptr, -1);
    std::vector<double> mean((size_t)(last - first + 1), 0.0);
    for (int32_t c = first + 1; c <= last; ++c) mean[(size_t)(c - first)] = at(first, c) / n;
    for (int32_t c = first + 1; c <= last; ++c)
        for (int32_t d = c; d <= last; ++d) {
            const double v = centred ? centred[(int64_t)c * (last + 1) + d]
                                     : at(c, d) - mean[(size_t)(c - first)] * at(first, d);
            at(c, d) = v;
            at(d, c) = v;
        }
    for (int32_t c = first + 1; c <= last; ++c) {
        at(first, c) = 0;
        at(c, first) = 0;
    }
    if (int rc = mat_invsym_sweep_stride(A, stride, first, last, nullptr, -1)) return rc;
    // G of the centred block to that of the raw one: the constant's row
    // becomes -m'G and its diagonal 1/n + m'Gm; the other entries stay.
    std::vector<double> gm(mean.size(), 0.0);
    double mgm = 0;
    for (int32_t c = first + 1; c <= last; ++c) {
        double t = 0;
        for (int32_t d = first + 1; d <= last; ++d) t += at(c, d) * mean[(size_t)(d - first)];
        gm[(size_t)(c - first)] = t;
        mgm += mean[(size_t)(c - first)] * t;
    }
    if (at(first, first) != 0) at(first, first) += mgm;
    for (int32_t c = first + 1; c <= last; ++c) {
        at(first, c) = -gm[(size_t)(c - first)];
        at(c, first) = -gm[(size_t)(c - first)];
    }
    return 0;
}
