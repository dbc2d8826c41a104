// The pairwise kernels of the continuous measures (codes 15 to 23) and of
// Gower's measure for mixed data (code 24). The correlation kernels read
// each row's mean across the variables from the row-mean variable: the
// serial kernel computes the means itself first, the blocked one finds
// them computed by the frame. The serial Gower kernel builds its own
// variable summary; the blocked one reads the summary the frame built.
#include "kernel/estimation/cluster/cluster_dist.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/mem_block.h"

// Variable summary shared by the threads of the blocked Gower kernel. cluster_dist_fill_rows fills
// it before the threads start, the bands only read it, and cluster_dist_fill releases it once they
// are done.
cl_gower_summary cl_gower_shared;

// Defines a serial and a band entry point for a measure whose functor needs nothing beyond the
// pair context. That context is fetched anew in each call, so every thread works with its own.
#define CL_PLAIN_PAIR(name, type)                                                                   \
    int cluster_dist_##name(double *D, int32_t rowmap, int32_t N)                                   \
    {                                                                                               \
        return cl_dist_serial(D, rowmap, N, type{cl_pair_current()});                               \
    }                                                                                               \
    int cluster_dist_##name##_block(double *D, int32_t rowmap, int32_t first, int32_t end, int32_t thread) \
    {                                                                                               \
        return cl_dist_band(D, rowmap, first, end, thread, type{cl_pair_current()});                \
    }
CL_PLAIN_PAIR(angular, cl_pd_angular)
CL_PLAIN_PAIR(l1, cl_pd_l1)
CL_PLAIN_PAIR(linf, cl_pd_linf)
CL_PLAIN_PAIR(canberra, cl_pd_canberra)
#undef CL_PLAIN_PAIR

int cluster_dist_l2(double *D, int32_t rowmap, int32_t N, bool root)
{
    // The dispatchers pass root true for MEASURE_L2 and false for MEASURE_L2SQUARED; the two
    // measures share this kernel.
    return cl_dist_serial(D, rowmap, N, cl_pd_l2{cl_pair_current(), root});
}

int cluster_dist_l2_block(double *D, int32_t rowmap, int32_t first, int32_t end, bool root, int32_t thread)
{
    return cl_dist_band(D, rowmap, first, end, thread, cl_pd_l2{cl_pair_current(), root});
}

// Serves MEASURE_MINKOWSKI with root true and MEASURE_LPOWER with root false, p being the exponent
// argument of the command.
int cluster_dist_minkowski(double *D, int32_t rowmap, int32_t N, double p, bool root)
{
    return cl_dist_serial(D, rowmap, N, cl_pd_minkowski{cl_pair_current(), p, root});
}

int cluster_dist_minkowski_block(double *D, int32_t rowmap, int32_t first, int32_t end, double p, bool root,
                                 int32_t thread)
{
    return cl_dist_band(D, rowmap, first, end, thread, cl_pd_minkowski{cl_pair_current(), p, root});
}

// Stores the means of rows first to end-1; end itself is excluded, so the whole sample is 1 to
// N+1. Only thread 0 polls for Break, and the others stop when they see the flag.
int cluster_row_means_band(int32_t rowmap, int32_t first, int32_t end, int32_t meanvar, int32_t thread)
{
    const cl_pair_ctx c = cl_pair_current();
    int32_t counter = 0;
    for (int32_t r = first; r < end; ++r) {
        if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
        if (interp.break_flag) return interp.break_flag;
        const char *rec = cl_row_record(c.s, rowmap, r);
        double s = 0.0;
        for (int k = 0; k < c.p; ++k) s += cl_read(c.s, rec, c.var[k]);
        // The mean goes to observation r of meanvar, the row's number and not its place in the
        // data: if row 3 maps to observation 7, the values are read from 7 and the mean is stored
        // in 3.
        cl_store(meanvar, r, s / static_cast<double>(c.p));
    }
    return interp.break_flag;
}

int cluster_dist_correlation(double *D, int32_t rowmap, int32_t N, int32_t meanvar)
{
    const cl_pair_ctx c = cl_pair_current();
    // The means of all N rows must be stored before the pair loop starts, because a pair needs the
    // means of both its rows.
    for (int32_t r = 1; r <= N; ++r) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        const char *rec = cl_row_record(c.s, rowmap, r);
        double s = 0.0;
        for (int k = 0; k < c.p; ++k) s += cl_read(c.s, rec, c.var[k]);
        cl_store(meanvar, r, s / static_cast<double>(c.p));
    }
    return cl_dist_serial(D, rowmap, N, cl_pd_correlation{c, meanvar});
}

// Needs the means of the whole sample, not just of this band, since a row is also paired with rows
// outside it.
int cluster_dist_correlation_block(double *D, int32_t rowmap, int32_t first, int32_t end, int32_t meanvar,
                                   int32_t thread)
{
    return cl_dist_band(D, rowmap, first, end, thread, cl_pd_correlation{cl_pair_current(), meanvar});
}

// Resetting to an empty summary drops the freed pointers, so a second release cannot free them
// again and cl_gower_build can use the summary anew.
void cl_gower_release(cl_gower_summary &g)
{
    mem_free(g.lo);
    mem_free(g.hi);
    mem_free(g.binary);
    g = cl_gower_summary{};
}

// Expects an empty summary, since old pointers would be overwritten. On failure it returns 909 and
// leaves nothing allocated.
int cl_gower_build(cl_gower_summary &g, int32_t rowmap, int32_t N)
{
    const cl_pair_ctx c = cl_pair_current();
    const size_t p = static_cast<size_t>(c.p > 0 ? c.p : 0);
    // At least one byte is requested even for an empty varlist, so a null result can only mean
    // that memory ran out.
    g.binary = static_cast<uint8_t *>(mem_alloc(p ? p : 1));
    if (!g.binary) return err_report(909);
    for (size_t k = 0; k < p; ++k) {
        g.binary[k] = 1;
        for (int32_t r = 1; r <= N; ++r) {
            const double x = cl_read(c.s, cl_row_record(c.s, rowmap, r), c.var[k]);
            // A variable stays binary while its values are 0, 1 or missing: 0, 1, missing passes,
            // whereas 0, 1, 2 fails at the 2 and ends the scan.
            if (x != 0.0 && x != 1.0 && x < CL_MISSING) {
                g.binary[k] = 0;
                break;
            }
        }
    }
    g.hi = static_cast<double *>(mem_alloc(p ? p * sizeof(double) : 1));
    // lo is requested only once hi exists, so the test of lo below catches either failure,
    // provided lo was null on entry.
    if (g.hi) g.lo = static_cast<double *>(mem_alloc(p ? p * sizeof(double) : 1));
    if (!g.lo) {
        cl_gower_release(g);
        return err_report(909);
    }
    // A continuous variable's range over the sample; missing values are
    // not skipped, so one becomes the maximum.
    for (size_t k = 0; k < p; ++k) {
        g.hi[k] = 1.0;
        g.lo[k] = 0.0;
        if (g.binary[k]) continue;
        // Starting from reversed extremes lets the first value set both ends: 3, 8, 5 gives 3 and
        // 3, then hi 8, a range of 5.
        g.hi[k] = -CL_MISSING;
        g.lo[k] = CL_MISSING;
        for (int32_t r = 1; r <= N; ++r) {
            const double v = cl_read(c.s, cl_row_record(c.s, rowmap, r), c.var[k]);
            if (v > g.hi[k]) g.hi[k] = v;
            if (v < g.lo[k]) g.lo[k] = v;
        }
    }
    return 0;
}

int cluster_dist_gower(double *D, int32_t rowmap, int32_t N)
{
    cl_gower_summary g;
    if (int rc = cl_gower_build(g, rowmap, N)) return rc;
    const int rc = cl_dist_serial(D, rowmap, N, cl_pd_gower{cl_pair_current(), &g});
    // The summary is local to this call and is released whether the kernel finished or was
    // stopped.
    cl_gower_release(g);
    return rc;
}

int cluster_dist_gower_block(double *D, int32_t rowmap, int32_t first, int32_t end, int32_t thread)
{
    return cl_dist_band(D, rowmap, first, end, thread, cl_pd_gower{cl_pair_current(), &cl_gower_shared});
}
