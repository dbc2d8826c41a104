// The plain sums of matrix vecaccum; see xpx_kernels.h.
#include <vector>

#include "kernel/estimation/xpx/xpx_kernels.h"
#include "kernel/interp/interp_state.h"
#include "kernel/matrix/syn_columns.h"
#include "kernel/winhost/win_poll.h"

// Sums the products of the first column with each later one, times the weight when there is one,
// in a single pass over first..last. The count and weight sum are stored only when the pass
// completes; a Break returns 1 with v partly summed.
int vecaccum_sums(syntax_ctx *ctx, int ncols, bool cons, double *v, int64_t *count, double *sumw)
{
    const int k = ncols - 1 + (cons ? 1 : 0);
    for (int j = 0; j < k; ++j) v[j] = 0.0;
    xpx_reader rd;
    rd.open(ctx, syn_value, ncols, 1);
    std::vector<double> x(static_cast<size_t>(ncols) + 1);
    int64_t n = 0;
    double W = 0.0;
    double *__restrict xv = x.data();
    double *__restrict vv = v;
    constexpr int64_t RUN = 256;
    for (int64_t lo = ctx->first; lo <= ctx->last; lo += RUN) {
        const int64_t hi = lo + RUN - 1 < ctx->last ? lo + RUN - 1 : ctx->last;
        rd.for_records(lo, hi, [&](const char *rec, int64_t obs) {
            if (!rd.in_sample(rec)) return;
            ++n;
            rd.columns(rec, obs, xv, 1, ncols + 1);
            // The columns sit from xv[1] on: with ncols = 3 and a constant, v[0] sums xv[2] * t,
            // v[1] sums xv[3] * t and v[2] sums t alone.
            double t = xv[1];
            if (rd.weighted) {
                const double w = rd.weight(rec);
                t *= w;
                W += w;
            }
            for (int u = 1; u < ncols; ++u) vv[u - 1] += xv[u + 1] * t;
            if (cons) vv[k - 1] += t;
        });
        // One poll per observation of the run.
        win_poll_n(winpoll.pollrate[0], static_cast<int32_t>(hi - lo + 1));
        if (interp.break_flag) return 1;
    }
    *count = n;
    *sumw = W;
    return 0;
}

