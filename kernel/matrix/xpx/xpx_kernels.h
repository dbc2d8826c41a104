// The plain cross-product kernels: the matrix of sums and cross products
// of a varlist without operators over the sample the mode-3 marker holds,
// with the constant at index 0, raw or about the means, with the minimum
// and maximum of every column. The serial kernel runs with one processor;
// the parallel ones split the sample observations (xpx_par_obs) or the
// rows of the matrix (xpx_par_var) over the threads and fall back to the
// serial kernel when the problem is too small.
//
// Arguments shared by every kernel: the context (its varlist or design
// columns, weight, in range and sample count), an optional observation-
// count output, the result (row stride matsize, rows and columns 0..k), the
// minimum and maximum vectors (floats, indexes 0..k), whether to track
// them, the first-column mode (1 every column from its variable, 2 column
// 1 the marker's 0/1 indicator), deviations, and quiet_sumw (no "(sum of
// wgt is" line, no r(sum_w)). The column getter is xpx.getter.
#pragma once
#include <bit>
#include <cstdint>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/xaccum/xaccum_tile.h"
#include "kernel/matrix/xpx/xpx_fetch.h"
#include "kernel/interp/core/neumaier.h"

struct xpx_state {
    xpx_getter getter = nullptr;   // chosen by xpx_accum_dispatch
};
extern xpx_state xpx;

// The single-precision missing value "." (2^127) of the minimum vector.
constexpr float XPX_FLOAT_MISSING = 0x1p127f;

// Allocates the work vectors x and comp (matsize doubles each), runs the
// serial kernel and frees them; 909 when either cannot be had.
int xpx_serial(syntax_ctx *ctx, int64_t *count_out, double *out, float *mins, float *maxs, bool track_minmax,
               int first_col_mode, bool deviations, bool quiet_sumw);
// 0, or 1 after Break (out incomplete, count_out not written).
int xpx_kernel_serial(syntax_ctx *ctx, int64_t *count_out, double *out, float *mins, float *maxs,
                      bool track_minmax, int first_col_mode, bool deviations, bool quiet_sumw, double *x,
                      double *comp);

// One observation: true when it belongs to the sample, with x[1..k] the
// column values and, in a weighted context, x[0] its weight.
bool xpx_fetch_obs(const syntax_ctx *ctx, int64_t obs, double *x, int first_col_mode);
// The same without the weight.
bool xpx_fetch_cols(const syntax_ctx *ctx, int64_t obs, double *x, int first_col_mode);
// Only x[from] .. x[to-1] (columns from-1 .. to-2).
bool xpx_fetch_range(const syntax_ctx *ctx, int64_t obs, double *x, int first_col_mode, int from, int to);

// The parallel entry: allocates x and comp, runs xpx_par_var when k exceeds
// the vxvarpar setting, else xpx_par_obs.
int xpx_parallel(syntax_ctx *ctx, int64_t *count_out, double *out, float *mins, float *maxs, bool track_minmax,
                 int first_col_mode, bool deviations, bool quiet_sumw);
int xpx_par_obs(syntax_ctx *ctx, int64_t *count_out, double *out, float *mins, float *maxs, bool track_minmax,
                int first_col_mode, bool deviations, bool quiet_sumw, double *x, double *comp);
int xpx_par_var(syntax_ctx *ctx, int64_t *count_out, double *out, float *mins, float *maxs, bool track_minmax,
                int first_col_mode, bool deviations, bool quiet_sumw, double *x, double *comp);

// The sample list: the observations first..last whose mode-3 marker, read
// as an integer, is positive, in increasing order; with weights also their
// weights and their total W, summed in list order with compensation (the
// serial kernel's total, whatever the thread count). The serial forms return
// the count; the parallel forms (chunks of ceil(range / processors) joined in
// thread order) store it in *n and return 0 or 909.
int64_t xpx_sample_list(int64_t *L, int64_t first, int64_t last);
int64_t xpx_sample_list_wgt(int64_t *L, double *weights, double *W, int64_t first, int64_t last);
int xpx_sample_list_par(int64_t *L, int64_t first, int64_t last, int64_t *n);
int xpx_sample_list_wgt_par(int64_t *L, double *weights, double *W, int64_t first, int64_t last, int64_t *n);
// Moves count 8-byte entries from src down to dst through a temporary copy
// and zeroes the source entries the move vacated; 909 when the copy cannot
// be had.
int xpx_move_block(void *dst, void *src, int64_t count);
// The compensated total of n listed weights, in list order.
double xpx_weight_total(const double *weights, int64_t n);

// The plain sums of matrix vecaccum over the marked sample: v[u - 1] the
// weighted sum of y (column 0) times column u, v[k - 1] that of y with the
// constant (k = ncols - 1, plus 1 with cons); the sample count and the
// plain total of the weights. 0 or 1 after Break.
int vecaccum_sums(syntax_ctx *ctx, int ncols, bool cons, double *v, int64_t *count, double *sumw);

// The same sums taken run by run in observation order: vecaccum_sums walks
// the in range through it, and the sample marker can hand it each run it
// has just marked (touse_mark_sink), so that the data are read once. start
// zeroes the sums; the readers are set up at the first run, once the
// marker's temporaries exist.
struct vecaccum_pass {
    syntax_ctx *ctx = nullptr;
    int ncols = 0, k = 0;
    bool cons = false;
    double *v = nullptr;
    int64_t n = 0;                 // the sample count
    double W = 0.0;                // the plain total of the weights
    std::vector<int32_t> list;     // the varlist as it was at start
    xpx_reader rd;
    std::vector<double> x;
    bool opened = false;

    void start(syntax_ctx *c, int columns, bool with_cons, double *out);
    void add(int64_t lo, int64_t hi);
    // The context still lists the plain columns the sums were taken over.
    bool same_columns(const syntax_ctx *c, int columns) const;
    // The run taker for touse_mark_sink; data is the pass.
    static void take_run(int64_t lo, int64_t hi, void *data);
};

// ---- shared by the kernels ---------------------------------------------------

// The lower triangle of raw cross products (rows 1..k, columns 0..i, with
// x[0] = 1) taken a tile of observations at a time: entry (i, j) receives
// (h x_i) x_j for every observation in order, as xpx_rows_one adds them,
// the tile engine of the dense kernels holding each entry in a register
// across the tile. A tile with a value that is not finite is added one
// observation at a time through xpx_rows_one, which passes over rows whose
// x_i is 0 (0 times an infinite x_j would make a NaN there); with finite
// values such a row receives zeros only, which leave the sums unchanged.
struct xpx_tile_sums {
    int k = 0;
    int nq = 0;
    std::vector<double> x;       // the tile: observation q at q * (k + 1), x[0] = 1
    std::vector<double> f;       // the multipliers h x_i of row i at i * XACCUM_TILE
    std::vector<double> packed;  // row i of the sums at i (i + 1) / 2
    double h[XACCUM_TILE] = {};

    // 0, or 909 when the storage cannot be had.
    int start(int columns);
    // The vector to read the next observation's columns into (x[1..k]).
    double *next() { return x.data() + static_cast<size_t>(nq) * static_cast<size_t>(k + 1); }
    // The observation read into next() with its weight factor.
    void push(double weight)
    {
        h[nq] = weight;
        if (++nq == XACCUM_TILE) flush();
    }
    void flush();
    // Entry (i, j) of the sums, j <= i.
    double at(int i, int j) const { return packed[static_cast<size_t>(i) * static_cast<size_t>(i + 1) / 2 + static_cast<size_t>(j)]; }
};


// The two work vectors x and comp of matsize doubles each, released with
// the record; get() is 0, or 909 after its message when either is refused.
struct xpx_work {
    double *x = nullptr;
    double *comp = nullptr;
    int get();
    ~xpx_work();
};

// The number of columns: design columns with virtual columns, else the
// varlist's variables.
int xpx_column_count(const syntax_ctx *ctx);
// The context's list carries operators: factor-variable features or
// time-series operators.
bool xpx_list_has_operators(const syntax_ctx *ctx);
// The list carries operators and the columns are its design columns: its
// recorded sample count, total weight and column totals stand for the
// kernels' first pass. Plain columns behind operators (read from the
// temporaries that hold their values) are summed like any other.
bool xpx_uses_list_totals(const syntax_ctx *ctx);
// Zeroes rows 0..k of the lower triangle and sets the minima to "." and the
// maxima to its negative, polling once per row; 0 or 1 after Break.
int xpx_init_result(double *out, int64_t stride, int k, float *mins, float *maxs);
// Copies the lower triangle of rows 0..k into the upper one, polling once
// per row with the inner interval; 0 or 1 after Break.
int xpx_mirror(double *out, int64_t stride, int k);
// The analytic-weight total line and r(sum_w) (only when r() has none).
void xpx_note_sum_w(double W, bool quiet_sumw);

// One observation's products added to rows 1..k of the lower triangle:
// entry (i, j), j = j0 .. i, grows by (h x_i) x_j; a row whose x_i is 0
// is left as it is. row(i) is row i.
template <typename Row>
inline void xpx_rows_one(int k, int j0, const double *x, double h, Row row)
{
    for (int i = 1; i <= k; ++i) {
        const double xi = x[i];
        if (xi == 0.0) continue;
        double *__restrict r = row(i);
        const double hx = h * xi;
        for (int j = j0; j <= i; ++j) r[j] += hx * x[j];
    }
}

// Two observations' products, a's before b's: every entry takes the very
// additions of xpx_rows_one(a) followed by xpx_rows_one(b), (e + (ha a_i)
// a_j) + (hb b_i) b_j, so the sums keep their bits; the entry is loaded
// and stored once for the two instead of once for each.
template <typename Row>
inline void xpx_rows_pair(int k, int j0, const double *a, double ha, const double *b, double hb, Row row)
{
    for (int i = 1; i <= k; ++i) {
        const double ai = a[i], bi = b[i];
        double *__restrict r = row(i);
        if (ai != 0.0 && bi != 0.0) {
            const double hxa = ha * ai, hxb = hb * bi;
            for (int j = j0; j <= i; ++j) r[j] = (r[j] + hxa * a[j]) + hxb * b[j];
        } else if (ai != 0.0) {
            const double hxa = ha * ai;
            for (int j = j0; j <= i; ++j) r[j] += hxa * a[j];
        } else if (bi != 0.0) {
            const double hxb = hb * bi;
            for (int j = j0; j <= i; ++j) r[j] += hxb * b[j];
        }
    }
}
