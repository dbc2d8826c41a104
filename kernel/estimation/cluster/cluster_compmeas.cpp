// The computemeasures driver: the sample listed once in a position
// variable, the result variable set to "." everywhere, the proportion and
// Minkowski checks, and the kernel of the measure run on the calling
// thread or on several threads over contiguous slices of the positions.
#include <algorithm>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/estimation/cluster/cluster_measures.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// A new "_delete" double variable: its number, or minus the code.
int scratch_var() { return varname_error_pending(ST_DOUBLE, false); }

// A missing cell fails this test too, because its numeric value, 2^1023 or more, lies above 1, and
// a NaN fails both comparisons.
bool proportion(double v) { return v >= 0 && v <= 1; }

}  // namespace

// Returns 0, an error code or the Break flag. The front end commits the result variable only on 0,
// so the early returns below may leave it filled with "." or partly computed.
int cluster_computemeasures(int32_t result, int64_t compare, int32_t code, double arg, uint8_t propcompares,
                            uint8_t propvars)
{
    syntax_ctx *sc = &syntax_global;
    const int posvar = scratch_var();
    if (posvar < 0) return -posvar;
    int64_t count = 0;
    // The kernels walk positions 1 .. count instead of testing the if condition again. If
    // observations 3, 5 and 9 qualify, rows 1, 2 and 3 of posvar hold 3, 5 and 9, and count is 3.
    // Any nonzero value of the condition selects the observation.
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (!sc->has_if || expr_eval_obs(sc, sc->if_expr, obs) != 0.0) cl_set_row(posvar, ++count, double(obs));
    }
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    // This runs over the whole dataset, not just the sample, and must come before the kernels,
    // which would otherwise have their values overwritten.
    for (int64_t obs = 1; obs <= N; ++obs) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        cl_store(result, obs, CL_MISSING);
    }
    // The comparison observation may lie outside the sample, so the propvars check below does not
    // cover it.
    if (propcompares) {
        for (int j = 0; j < sc->var_count; ++j) {
            if (!proportion(cl_value(sc->varlist[j], compare))) {
                err_print("comparison observation values must be between 0 and 1 inclusive\n");
                return 198;
            }
        }
    }
    if (propvars) {
        for (int64_t k = 1; k <= count; ++k) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            const int64_t obs = cl_row(posvar, k);
            for (int j = 0; j < sc->var_count; ++j) {
                if (!proportion(cl_value(sc->varlist[j], obs))) {
                    err_print("values must be between 0 and 1 inclusive\n");
                    return 198;
                }
            }
        }
    }
    // An argument of exactly 1 is accepted. Below 1 the L(p) form no longer satisfies the triangle
    // inequality.
    if ((code == MEASURE_MINKOWSKI || code == MEASURE_LPOWER) && arg < 1.0) {
        err_print("L() argument must be >= 1\n");
        return 198;
    }
    // Gower must branch off here: the dispatcher has no case for it and would return 9388.
    if (code == MEASURE_GOWER) {
        if (int rc = cluster_gower_run(result, compare, posvar, count)) return rc;
        return interp.break_flag;
    }
    return cluster_measures_parallel(code, result, compare, posvar, arg, propcompares, propvars, count);
}

// Splits positions 1 .. count among threads, or runs them as the single range [1, count + 1),
// which is empty when count is 0.
int cluster_measures_parallel(int32_t code, int32_t result, int64_t compare, int32_t posvar, double arg,
                              uint8_t propcompares, uint8_t propvars, int64_t count)
{
    int64_t chunk = 0;
    bool parallel = false;
    if (par_processors() > 1) par_partition(count, par_thresholds.MIN_COMPMEAS, &chunk, &parallel);
    const int32_t T = parallel ? par.threads : 1;
    if (T <= 1) {
        const int work = scratch_var();
        if (work < 0) return -work;
        return cluster_measure_dispatch(code, result, compare, posvar, arg, propcompares, propvars, work, 1,
                                        count + 1, 0);
    }
    std::vector<int32_t> work(static_cast<size_t>(T));
    std::vector<int> rc(static_cast<size_t>(T), 0);
    // Work variables are all created before the region starts, since adding a variable alters the
    // dataset the threads read. Each thread gets its own, so no two write to the same one.
    for (int32_t t = 0; t < T; ++t) {
        const int v = scratch_var();
        if (v < 0) return -v;
        work[t] = v;
    }
    cl_run_threads(T, [&](int32_t t) {
        // With count 10 and chunk 4, three threads take 1-4, 5-8 and 9-10; the min trims the last
        // slice. The dispatcher's end is exclusive, hence last + 1.
        const int64_t first = chunk * t + 1;
        const int64_t last = std::min(chunk * (t + 1), count);
        rc[t] = cluster_measure_dispatch(code, result, compare, posvar, arg, propcompares, propvars, work[t], first,
                                         last + 1, t);
    });
    // Read only after every thread has finished. If several failed, the code of the
    // lowest-numbered thread is returned, not that of the first to fail.
    for (int32_t t = 0; t < T; ++t)
        if (rc[t]) return rc[t];
    return 0;
}

// Runs one kernel over positions first .. end-1, for the serial and the threaded path alike.
int cluster_measure_dispatch(int32_t code, int32_t result, int64_t compare, int32_t posvar, double arg,
                             uint8_t propcompares, uint8_t propvars, int32_t workvar, int64_t first, int64_t end,
                             int32_t thread)
{
    int rc = 0;
    switch (code) {
// The binary measures share one signature, and only they receive the proportion flags.
#define BINARY(c, fn)                                                                                      \
    case c: rc = fn(result, compare, propcompares, propvars, posvar, first, end, thread); break;
        BINARY(MEASURE_KULCZYNSKI, cluster_measure_kulczynski)
        BINARY(MEASURE_ANDERBERG, cluster_measure_anderberg)
        BINARY(MEASURE_HAMANN, cluster_measure_hamann)
        BINARY(MEASURE_MATCHING, cluster_measure_matching)
        BINARY(MEASURE_JACCARD, cluster_measure_jaccard)
        BINARY(MEASURE_RUSSELL, cluster_measure_russell)
        BINARY(MEASURE_DICE, cluster_measure_dice)
        BINARY(MEASURE_ANTIDICE, cluster_measure_antidice)
        BINARY(MEASURE_ROGERS, cluster_measure_rogers)
        BINARY(MEASURE_SNEATH, cluster_measure_sneath)
        BINARY(MEASURE_OCHIAI, cluster_measure_ochiai)
        BINARY(MEASURE_YULE, cluster_measure_yule)
        BINARY(MEASURE_GOWER2, cluster_measure_gower2)
        BINARY(MEASURE_PEARSON, cluster_measure_pearson)
#undef BINARY
    case MEASURE_CORRELATION:
        // Correlation is the only measure that uses the work variable.
        rc = cluster_measure_correlation(result, compare, posvar, workvar, first, end, thread);
        break;
    case MEASURE_ANGULAR: rc = cluster_measure_angular(result, compare, posvar, first, end, thread); break;
    // Minkowski and Lpower share a kernel and differ only in the flag after arg, as L2 and
    // L2squared do below.
    case MEASURE_MINKOWSKI:
        rc = cluster_measure_minkowski(result, compare, posvar, arg, 1, first, end, thread);
        break;
    case MEASURE_LPOWER: rc = cluster_measure_minkowski(result, compare, posvar, arg, 0, first, end, thread); break;
    case MEASURE_L1: rc = cluster_measure_l1(result, compare, posvar, first, end, thread); break;
    case MEASURE_L2: rc = cluster_measure_l2(result, compare, posvar, 1, first, end, thread); break;
    case MEASURE_L2SQUARED: rc = cluster_measure_l2(result, compare, posvar, 0, first, end, thread); break;
    case MEASURE_LINFINITY: rc = cluster_measure_linfinity(result, compare, posvar, first, end, thread); break;
    case MEASURE_CANBERRA: rc = cluster_measure_canberra(result, compare, posvar, first, end, thread); break;
    default: return 9388;
    }
    // A kernel's own error takes precedence. Otherwise a pending Break turns success into a
    // nonzero return, so an interrupted result is not committed.
    return rc ? rc : interp.break_flag;
}
