// Gower's dissimilarity for mixed binary and continuous data with missing
// values: over the positions where both items have a value, binary positions
// score 1 when the values differ, continuous ones the absolute difference
// divided by the position's range; the cell is the mean score, or "." when
// the two items share no position with both values present.
#include <cmath>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/matrix/dissim/dissim.h"
#include "kernel/matrix/dissim/dissim_view.h"
#include "kernel/interp/core/break_poll.h"

namespace {

inline bool present(double x) { return x < DISSIM_MISSING; }

// acc = {wb, wc, sb, sc}: the counts of binary and continuous positions
// used and the sums of their scores.
struct gower_measure {
    bool obsmode;
    const uint8_t *flags;    // per chosen variable
    const double *ranges;    // per variable (obsmode) or per mapped observation k at k
    int64_t b0 = 0;          // first position of the loaded block

    void prepare(dissim_view *v) { b0 = v->b0; }
    void add(double *acc, int64_t i, int64_t j, const double *x, const double *y, int64_t len) const
    {
        // Comparing variables, the rule is the pair's: binary when both are.
        const bool pair_binary = !obsmode && flags[i] && flags[j];
        double wb = acc[0], wc = acc[1], sb = acc[2], sc = acc[3];
        for (int64_t t = 0; t < len; ++t) {
            const double xv = x[t], yv = y[t];
            const bool w = present(xv) && present(yv);
            const int64_t pos = b0 + t;
            const bool binary = obsmode ? flags[pos] != 0 : pair_binary;
            if (binary) {
                if (!w) continue;
                wb = wb + 1;
                if (xv == 0 ? yv == 1 : yv == 0) sb = sb + 1;
            } else {
                if (!w) continue;
                wc = wc + 1;
                const double r = obsmode ? ranges[pos] : ranges[pos + 1];
                if (r != 0) sc = sc + std::fabs(yv - xv) / r;
            }
        }
        acc[0] = wb;
        acc[1] = wc;
        acc[2] = sb;
        acc[3] = sc;
    }
    double finish(int64_t, int64_t, const double *acc) const
    {
        const double w = acc[0] + acc[1];
        return w != 0 ? (acc[2] + acc[3]) / w : DISSIM_MISSING;
    }
};

}  // namespace

int dissim_gower_kernel(double *W, int obsmap, int64_t n, bool obsmode, uint8_t *flags, double *ranges)
{
    dissim_view v;
    if (int rc = dissim_view_open(&v, obsmap, n, obsmode)) return rc;
    dissim_view_scope scope(&v);
    const int K = syntax_global.var_count;
    // A variable is binary when every non-missing value over the mapped
    // observations is 0 or 1 (one with no value at all is binary).
    for (int vi = 0; vi < K; ++vi) {
        flags[vi] = 1;
        for (int64_t k = 0; k < n; ++k) {
            const double x = obsmode ? dissim_value(&v, k, vi) : dissim_value(&v, vi, k);
            if (present(x) && x != 0 && x != 1) {
                flags[vi] = 0;
                break;
            }
        }
    }
    if (obsmode) {
        // The range of each continuous variable over all mapped observations.
        for (int vi = 0; vi < K; ++vi) {
            ranges[vi] = DISSIM_MISSING;
            if (flags[vi]) continue;
            double lo = 0, hi = 0;
            bool any = false;
            for (int64_t k = 0; k < n; ++k) {
                const double x = dissim_value(&v, k, vi);
                if (!present(x)) continue;
                if (!any || x < lo) lo = x;
                if (!any || x > hi) hi = x;
                any = true;
            }
            if (any) ranges[vi] = hi - lo;
        }
    } else {
        // The range of each mapped observation over all chosen variables.
        for (int64_t k = 1; k <= n; ++k) {
            ranges[k] = DISSIM_MISSING;
            double lo = 0, hi = 0;
            bool any = false;
            for (int vi = 0; vi < K; ++vi) {
                const double x = dissim_value(&v, vi, k - 1);
                if (!present(x)) continue;
                if (!any || x < lo) lo = x;
                if (!any || x > hi) hi = x;
                any = true;
            }
            if (any) ranges[k] = hi - lo;
        }
    }
    if (dissim_poll(1)) return 1;
    gower_measure g{obsmode, flags, ranges};
    if (int rc = dissim_pairs(&v, W, g, 4, false, true)) return rc;
    return interp_poll_break(winpoll.pollrate[0]);
}

int dissim_gower(double *W, int obsmap, int64_t n, bool obsmode)
{
    if (int rc = dissim_init_matrix(W, 0.0, n, obsmode)) return rc;
    const int64_t K = syntax_global.var_count;
    uint8_t *flags = static_cast<uint8_t *>(mem_alloc(static_cast<size_t>(K > 0 ? K : 1)));
    const int64_t nr = obsmode ? K : n + 1;
    double *ranges = flags ? static_cast<double *>(mem_alloc(static_cast<size_t>(nr > 0 ? nr : 1) * sizeof(double)))
                           : nullptr;
    if (!ranges) {
        mem_free(flags);
        return err_report(909);
    }
    const int rc = dissim_gower_kernel(W, obsmap, n, obsmode, flags, ranges);
    mem_free(flags);
    mem_free(ranges);
    return rc;
}
