// The plain sums of matrix vecaccum; see xpx_kernels.h.
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/core/break_poll.h"

void vecaccum_pass::start(syntax_ctx *c, int columns, bool with_cons, double *out)
{
    ctx = c;
    ncols = columns;
    cons = with_cons;
    v = out;
    k = ncols - 1 + (cons ? 1 : 0);
    for (int j = 0; j < k; ++j) v[j] = 0.0;
    n = 0;
    W = 0.0;
    list.assign(c->varlist, c->varlist + (c->var_count > 0 ? c->var_count : 0));
    opened = false;
}

namespace {

// Observations of one block of the double path.
constexpr int BLOCK = 256;

// Adds, for the B columns at record offsets off[0..B-1], the products of
// their values with the factors ts[j] of the records recs[j] (j = 0..m-1)
// to vv[0..B-1], each sum in observation order: the block's sums stay in
// registers instead of making a round trip through memory per observation.
template <int B>
void add_columns(const char *const *recs, const double *ts, int m, const uint32_t *off, double *vv)
{
    double acc[B];
    uint32_t o[B];
    for (int q = 0; q < B; ++q) {
        acc[q] = vv[q];
        o[q] = off[q];
    }
    for (int j = 0; j < m; ++j) {
        const char *rec = recs[j];
        const double t = ts[j];
#pragma GCC unroll 8
        for (int q = 0; q < B; ++q) {
            double x;
            __builtin_memcpy(&x, rec + o[q], sizeof x);
            acc[q] += x * t;
        }
    }
    for (int q = 0; q < B; ++q) vv[q] = acc[q];
}

}  // namespace

void vecaccum_pass::add(int64_t lo, int64_t hi)
{
    if (!opened) {
        rd.open(ctx, syn_value, ncols, 1);
        x.assign(static_cast<size_t>(ncols) + 1, 0.0);
        opened = true;
    }
    double *__restrict vv = v;
    int64_t cnt = n;
    double sw = W;
    const int nc = ncols, kk = k;
    const bool with_cons = cons;
    if (rd.all_double && rd.first_col_mode == 1) {
        // Every column is a double read in place. Block by block: the sample
        // records and their factors y (times the weight) first, with the
        // count, the weight total and the constant's sum; then the sums of
        // the columns, a few columns at a time over the block's records.
        // Each sum still adds its terms in observation order.
        const uint32_t *off = rd.off.data();
        const uint32_t y_off = off[0];
        const char *recs[BLOCK];
        double ts[BLOCK];
        for (int64_t a = lo; a <= hi; a += BLOCK) {
            const int64_t b = a + BLOCK - 1 < hi ? a + BLOCK - 1 : hi;
            int m = 0;
            double c = with_cons ? vv[kk - 1] : 0.0;
            rd.for_records(a, b, [&](const char *rec, int64_t) {
                if (!rd.in_sample(rec)) return;
                ++cnt;
                double t;
                __builtin_memcpy(&t, rec + y_off, sizeof t);
                if (rd.weighted) {
                    const double w = rd.weight(rec);
                    t *= w;
                    sw += w;
                }
                c += t;
                recs[m] = rec;
                ts[m] = t;
                ++m;
            });
            if (with_cons) vv[kk - 1] = c;
            int u = 1;
            for (; u + 8 <= nc; u += 8) add_columns<8>(recs, ts, m, off + u, vv + u - 1);
            for (; u + 4 <= nc; u += 4) add_columns<4>(recs, ts, m, off + u, vv + u - 1);
            for (; u < nc; ++u) add_columns<1>(recs, ts, m, off + u, vv + u - 1);
        }
        n = cnt;
        W = sw;
        return;
    }
    double *__restrict xv = x.data();
    rd.for_records(lo, hi, [&](const char *rec, int64_t obs) {
        if (!rd.in_sample(rec)) return;
        ++cnt;
        rd.columns(rec, obs, xv, 1, nc + 1);
        double t = xv[1];
        if (rd.weighted) {
            const double w = rd.weight(rec);
            t *= w;
            sw += w;
        }
        for (int u = 1; u < nc; ++u) vv[u - 1] += xv[u + 1] * t;
        if (with_cons) vv[kk - 1] += t;
    });
    n = cnt;
    W = sw;
}

bool vecaccum_pass::same_columns(const syntax_ctx *c, int columns) const
{
    if (columns != ncols || c->var_count != static_cast<int>(list.size())) return false;
    if (c->virtual_columns && c->fvlist) return false;
    for (int j = 0; j < c->var_count; ++j)
        if (c->varlist[j] != list[static_cast<size_t>(j)]) return false;
    return true;
}

void vecaccum_pass::take_run(int64_t lo, int64_t hi, void *data) { static_cast<vecaccum_pass *>(data)->add(lo, hi); }

int vecaccum_sums(syntax_ctx *ctx, int ncols, bool cons, double *v, int64_t *count, double *sumw)
{
    vecaccum_pass pass;
    pass.start(ctx, ncols, cons, v);
    constexpr int64_t RUN = 256;
    for (int64_t lo = ctx->first; lo <= ctx->last; lo += RUN) {
        const int64_t hi = lo + RUN - 1 < ctx->last ? lo + RUN - 1 : ctx->last;
        pass.add(lo, hi);
        // One poll per observation of the run.
        win_poll_n(winpoll.pollrate[0], static_cast<int32_t>(hi - lo + 1));
        if (interp.break_flag) return 1;
    }
    *count = pass.n;
    *sumw = pass.W;
    return 0;
}
