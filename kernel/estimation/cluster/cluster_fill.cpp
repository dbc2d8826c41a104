// The dissimilarity frame of the hierarchical engine: D filled from the
// data by the measure's serial kernel, or, when the sample is large
// enough for the processors setting, by its blocked kernel on T threads,
// each taking one band of rows from the top of the triangle and one from
// the bottom so that the threads get about the same number of pairs. The
// correlation means and the Gower variable summary that the blocked
// kernels read are computed once before the bands.
#include "kernel/estimation/cluster/cluster_dist.h"
#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/interp/core/parallel.h"

// Runs one measure over the whole triangle on the calling thread. p matters only to the Minkowski
// and power measures and meanvar only to correlation; the correlation and Gower kernels called
// here prepare their own means and summary.
int cluster_dist_dispatch_serial(int32_t measure, double p, int32_t rowmap, int32_t N, double *D, int32_t meanvar)
{
    int rc = 0;
    switch (measure) {
    case MEASURE_KULCZYNSKI: rc = cluster_dist_kulczynski(D, rowmap, N); break;
    case MEASURE_ANDERBERG: rc = cluster_dist_anderberg(D, rowmap, N); break;
    case MEASURE_HAMANN: rc = cluster_dist_matching(D, rowmap, N, true); break;
    case MEASURE_MATCHING: rc = cluster_dist_matching(D, rowmap, N, false); break;
    case MEASURE_JACCARD: rc = cluster_dist_jaccard(D, rowmap, N); break;
    case MEASURE_RUSSELL: rc = cluster_dist_russell(D, rowmap, N); break;
    case MEASURE_DICE: rc = cluster_dist_dice(D, rowmap, N); break;
    case MEASURE_ANTIDICE: rc = cluster_dist_antidice(D, rowmap, N); break;
    case MEASURE_ROGERS: rc = cluster_dist_rogers(D, rowmap, N); break;
    case MEASURE_SNEATH: rc = cluster_dist_sneath(D, rowmap, N); break;
    case MEASURE_OCHIAI: rc = cluster_dist_ochiai(D, rowmap, N); break;
    case MEASURE_YULE: rc = cluster_dist_yule(D, rowmap, N); break;
    case MEASURE_GOWER2: rc = cluster_dist_gower2(D, rowmap, N); break;
    case MEASURE_PEARSON: rc = cluster_dist_pearson(D, rowmap, N); break;
    case MEASURE_CORRELATION: rc = cluster_dist_correlation(D, rowmap, N, meanvar); break;
    case MEASURE_ANGULAR: rc = cluster_dist_angular(D, rowmap, N); break;
    case MEASURE_MINKOWSKI: rc = cluster_dist_minkowski(D, rowmap, N, p, true); break;
    case MEASURE_LPOWER: rc = cluster_dist_minkowski(D, rowmap, N, p, false); break;
    case MEASURE_L1: rc = cluster_dist_l1(D, rowmap, N); break;
    case MEASURE_L2: rc = cluster_dist_l2(D, rowmap, N, true); break;
    case MEASURE_L2SQUARED: rc = cluster_dist_l2(D, rowmap, N, false); break;
    case MEASURE_LINFINITY: rc = cluster_dist_linf(D, rowmap, N); break;
    case MEASURE_CANBERRA: rc = cluster_dist_canberra(D, rowmap, N); break;
    case MEASURE_GOWER: rc = cluster_dist_gower(D, rowmap, N); break;
    default: return 9385;
    }
    // A kernel's own code comes first; otherwise a pending Break is returned, so 0 means that D
    // was filled without interruption.
    return rc ? rc : interp.break_flag;
}

// Runs one measure over a single band of rows for one thread. Unlike the serial dispatcher it
// prepares nothing: the correlation means and the shared Gower summary must be complete before the
// first call.
int cluster_dist_dispatch(int32_t measure, double p, int32_t rowmap, int32_t first, int32_t end, double *D,
                          int32_t meanvar, int32_t thread)
{
    const int32_t f = first, e = end, t = thread;
    int rc = 0;
    switch (measure) {
    case MEASURE_KULCZYNSKI: rc = cluster_dist_kulczynski_block(D, rowmap, f, e, t); break;
    case MEASURE_ANDERBERG: rc = cluster_dist_anderberg_block(D, rowmap, f, e, t); break;
    case MEASURE_HAMANN: rc = cluster_dist_matching_block(D, rowmap, f, e, true, t); break;
    case MEASURE_MATCHING: rc = cluster_dist_matching_block(D, rowmap, f, e, false, t); break;
    case MEASURE_JACCARD: rc = cluster_dist_jaccard_block(D, rowmap, f, e, t); break;
    case MEASURE_RUSSELL: rc = cluster_dist_russell_block(D, rowmap, f, e, t); break;
    case MEASURE_DICE: rc = cluster_dist_dice_block(D, rowmap, f, e, t); break;
    case MEASURE_ANTIDICE: rc = cluster_dist_antidice_block(D, rowmap, f, e, t); break;
    case MEASURE_ROGERS: rc = cluster_dist_rogers_block(D, rowmap, f, e, t); break;
    case MEASURE_SNEATH: rc = cluster_dist_sneath_block(D, rowmap, f, e, t); break;
    case MEASURE_OCHIAI: rc = cluster_dist_ochiai_block(D, rowmap, f, e, t); break;
    case MEASURE_YULE: rc = cluster_dist_yule_block(D, rowmap, f, e, t); break;
    case MEASURE_GOWER2: rc = cluster_dist_gower2_block(D, rowmap, f, e, t); break;
    case MEASURE_PEARSON: rc = cluster_dist_pearson_block(D, rowmap, f, e, t); break;
    case MEASURE_CORRELATION: rc = cluster_dist_correlation_block(D, rowmap, f, e, meanvar, t); break;
    case MEASURE_ANGULAR: rc = cluster_dist_angular_block(D, rowmap, f, e, t); break;
    case MEASURE_MINKOWSKI: rc = cluster_dist_minkowski_block(D, rowmap, f, e, p, true, t); break;
    case MEASURE_LPOWER: rc = cluster_dist_minkowski_block(D, rowmap, f, e, p, false, t); break;
    case MEASURE_L1: rc = cluster_dist_l1_block(D, rowmap, f, e, t); break;
    case MEASURE_L2: rc = cluster_dist_l2_block(D, rowmap, f, e, true, t); break;
    case MEASURE_L2SQUARED: rc = cluster_dist_l2_block(D, rowmap, f, e, false, t); break;
    case MEASURE_LINFINITY: rc = cluster_dist_linf_block(D, rowmap, f, e, t); break;
    case MEASURE_CANBERRA: rc = cluster_dist_canberra_block(D, rowmap, f, e, t); break;
    case MEASURE_GOWER: rc = cluster_dist_gower_block(D, rowmap, f, e, t); break;
    default: return 9385;
    }
    return rc ? rc : interp.break_flag;
}

// Fills meanvar for rows 1 to N, split into consecutive chunks when the partition allows threads,
// otherwise as one band on thread 0. Threads never store to the same observation, so no locking is
// needed.
int cluster_row_means(int32_t rowmap, int32_t N, int32_t meanvar)
{
    int32_t chunk = 1;
    bool parallel = false;
    if (par_processors() > 1) par_partition32(N, static_cast<int32_t>(par_thresholds.MIN_LINK), &chunk, &parallel);
    if (!parallel) return cluster_row_means_band(rowmap, 1, N + 1, meanvar, 0);
    const int32_t T = par.threads;
#if KORVA_PARALLEL
    if (T > 1 && T < par_processors()) omp_set_num_threads(T);
#endif
    cl_run_threads(T, [&](int32_t t) {
        // Thread t takes rows t*chunk+1 to (t+1)*chunk, cut off at N. With N 10 and chunk 4, three
        // threads get 1 to 4, 5 to 8 and 9 to 10. The products are 64-bit because the last chunk's
        // end can pass the 32-bit range before it is cut.
        const int64_t lo = static_cast<int64_t>(t) * chunk + 1, hi = static_cast<int64_t>(t + 1) * chunk;
        // The added 1 turns the last row into the exclusive end the band expects. A thread whose
        // chunk starts beyond N gets an end no greater than its start and does nothing.
        cluster_row_means_band(rowmap, static_cast<int32_t>(lo), static_cast<int32_t>((hi < N ? hi : N) + 1),
                               meanvar, t);
    });
    return interp.break_flag;
}

// Chooses between the serial and the threaded fill. After a threaded Gower run the shared summary
// is still allocated, so callers go through cluster_dist_fill, which releases it.
int cluster_dist_fill_rows(int32_t measure, double p, int32_t rowmap, int32_t N, double *D, int32_t meanvar)
{
    // Bad codes are refused here, before any work, because the threads below do not pass on the
    // dispatcher's return value.
    if (measure < 1 || measure > MEASURE_GOWER) return 9385;
    int32_t f = 1;
    bool parallel = false;
    // Only N-1 rows are shared out, since row 1 has no earlier row to pair with: for N 5, rows 2
    // to 5 hold 1, 2, 3 and 4 pairs.
    if (par_processors() > 1 && N > 1)
        par_partition_min(N - 1, static_cast<int32_t>(par_thresholds.MIN_LINK), &f, &parallel);
    if (!parallel) return cluster_dist_dispatch_serial(measure, p, rowmap, N, D, meanvar);
    // T is read before cluster_row_means, which makes a partition of its own, so that f and T come
    // from the same partition.
    const int32_t T = par.threads;
    if (measure == MEASURE_CORRELATION) {
        // The means must be finished for the whole sample before any band starts; a Break during
        // them returns before D is touched.
        if (int rc = cluster_row_means(rowmap, N, meanvar)) return rc;
    } else if (measure == MEASURE_GOWER) {
        if (int rc = cl_gower_build(cl_gower_shared, rowmap, N)) return rc;
    }
#if KORVA_PARALLEL
    if (T > 1 && T < par_processors()) omp_set_num_threads(T);
#endif
    cl_run_threads(T, [&](int32_t t) {
        // Row j holds j-1 pairs, so joining a short row from the top with a long one from the
        // bottom evens out the work: for N 9, rows 2 and 9 hold 1+8 pairs and rows 3 and 8 hold
        // 2+7.
        const cl_bands b = cl_band_of(N, f, t);
        cluster_dist_dispatch(measure, p, rowmap, b.front_lo, b.front_hi, D, meanvar, t);
        cluster_dist_dispatch(measure, p, rowmap, b.back_lo, b.back_hi, D, meanvar, t);
    });
    // Break reaches the caller through the global flag, read once the threads have ended.
    return interp.break_flag;
}

// Entry point of the fill for cluster_hier_run, which starts merging only when this returns 0;
// after any other result D may be partly filled.
int cluster_dist_fill(int32_t measure, double p, int32_t rowmap, int32_t N, double *D, int32_t meanvar)
{
    const int rc = cluster_dist_fill_rows(measure, p, rowmap, N, D, meanvar);
    // Done on every outcome, including a failed build or a Break. After a serial Gower run the
    // shared summary was never filled, as that kernel uses a local one.
    if (measure == MEASURE_GOWER) cl_gower_release(cl_gower_shared);
    return rc ? rc : interp.break_flag;
}
