// The continuous measures of computemeasures: the Minkowski family (L1,
// L2, L2squared, L(#), Lpower(#), Linfinity), Canberra, the correlation
// and angular similarities, and Gower's measure for mixed binary and
// continuous data. Sums are doubles accumulated from 0.0 in varlist order;
// missing values take part as the large doubles they are. Squares and
// powers are those of the expression language's power operator.
#include <cmath>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/cluster/cluster_frame.h"
#include "kernel/estimation/cluster/cluster_measures.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/mem_block.h"

// Computes distances and similarities between each sample observation and the comparison values
// across the varlist. Most kernels share one shape: fetch the varlist and comparison values once,
// then let cl_measure_loop call a lambda that accumulates over the variables and stores one
// result. Correlation needs two such passes, linked by a work variable, and shares its closing
// formula with the angular measure. Gower walks the whole sample itself, since it must classify
// and scale every variable before the first result; cluster_gower_run owns the arrays for that.
int cluster_measure_l1(int32_t result, int64_t compare, int32_t posvar, int64_t first, int64_t end,
                       int32_t thread)
{
    const cl_varlist vl = cl_current_varlist();
    const std::vector<double> y = cl_compare_values(vl, compare);
    const dsa_store *s = dsa_sys.cur;
    return cl_measure_loop(posvar, first, end, thread, [&](int64_t obs, const char *rec) {
        double S = 0;
        for (int j = 0; j < vl.p; ++j) S += std::fabs(y[j] - cl_read(s, rec, vl.var[j]));
        cl_store(result, obs, S);
    });
}

int cluster_measure_l2(int32_t result, int64_t compare, int32_t posvar, uint8_t root, int64_t first, int64_t end,
                       int32_t thread)
{
    const cl_varlist vl = cl_current_varlist();
    const std::vector<double> y = cl_compare_values(vl, compare);
    const dsa_store *s = dsa_sys.cur;
    return cl_measure_loop(posvar, first, end, thread, [&](int64_t obs, const char *rec) {
        double S = 0;
        for (int j = 0; j < vl.p; ++j) S += cl_square(y[j] - cl_read(s, rec, vl.var[j]));
        // The root is taken after all squares are summed: differences of 3 and 4 store 5 with root
        // set and 25 without.
        cl_store(result, obs, root ? std::sqrt(S) : S);
    });
}

int cluster_measure_minkowski(int32_t result, int64_t compare, int32_t posvar, double arg, uint8_t root,
                              int64_t first, int64_t end, int32_t thread)
{
    const cl_varlist vl = cl_current_varlist();
    const std::vector<double> y = cl_compare_values(vl, compare);
    const dsa_store *s = dsa_sys.cur;
    return cl_measure_loop(posvar, first, end, thread, [&](int64_t obs, const char *rec) {
        double S = 0;
        // The absolute value comes first because a negative base has no real power for a
        // fractional arg.
        for (int j = 0; j < vl.p; ++j) S += bif_pow(std::fabs(y[j] - cl_read(s, rec, vl.var[j])), arg);
        // With arg 3, differences of 1 and 2 sum to 9; root set stores 9 to the power 1/3, about
        // 2.08, otherwise 9 itself.
        cl_store(result, obs, root ? bif_pow(S, 1 / arg) : S);
    });
}

int cluster_measure_linfinity(int32_t result, int64_t compare, int32_t posvar, int64_t first, int64_t end,
                              int32_t thread)
{
    const cl_varlist vl = cl_current_varlist();
    const std::vector<double> y = cl_compare_values(vl, compare);
    const dsa_store *s = dsa_sys.cur;
    return cl_measure_loop(posvar, first, end, thread, [&](int64_t obs, const char *rec) {
        // Starts below any absolute difference, so even a difference of 0 replaces it.
        double M = -1.0;
        for (int j = 0; j < vl.p; ++j) {
            const double d = std::fabs(y[j] - cl_read(s, rec, vl.var[j]));
            if (d > M) M = d;
        }
        cl_store(result, obs, M);
    });
}

int cluster_measure_canberra(int32_t result, int64_t compare, int32_t posvar, int64_t first, int64_t end,
                             int32_t thread)
{
    const cl_varlist vl = cl_current_varlist();
    const std::vector<double> y = cl_compare_values(vl, compare);
    const dsa_store *s = dsa_sys.cur;
    return cl_measure_loop(posvar, first, end, thread, [&](int64_t obs, const char *rec) {
        double S = 0;
        for (int j = 0; j < vl.p; ++j) {
            const double x = cl_read(s, rec, vl.var[j]);
            // Equal values add nothing, and skipping them avoids 0 / 0 when both are 0. Unequal
            // values cannot both be 0, so the denominator is positive. For y = 3 and x = 1 the
            // term is 2 / 4 = 0.5; opposite signs, or one zero, give 1.
            if (x != y[j]) S += std::fabs(y[j] - x) / (std::fabs(y[j]) + std::fabs(x));
        }
        cl_store(result, obs, S);
    });
}

namespace {

// The similarity from the product sum P and the two sums of squares.
inline double product_similarity(double P, double X, double C)
{
    // Two all-zero sides count as identical. This must precede the product test, which would turn
    // the case into 0.
    if (X == 0 && C == 0) return 1.0;
    // One zero side leaves no direction to compare, and the division below would fail. Otherwise
    // (3, 4) against (4, 3) gives 24 / sqrt(25 * 25) = 0.96.
    if (X * C == 0) return 0.0;
    return P / std::sqrt(X * C);
}

}  // namespace

int cluster_measure_angular(int32_t result, int64_t compare, int32_t posvar, int64_t first, int64_t end,
                            int32_t thread)
{
    const cl_varlist vl = cl_current_varlist();
    const std::vector<double> y = cl_compare_values(vl, compare);
    const dsa_store *s = dsa_sys.cur;
    // The comparison side's sum of squares is the same for every observation, so it is formed once
    // outside the loop.
    double C = 0;
    for (int j = 0; j < vl.p; ++j) C += y[j] * y[j];
    return cl_measure_loop(posvar, first, end, thread, [&](int64_t obs, const char *rec) {
        double X = 0, P = 0;
        for (int j = 0; j < vl.p; ++j) {
            const double x = cl_read(s, rec, vl.var[j]);
            X += x * x;
            P += x * y[j];
        }
        cl_store(result, obs, product_similarity(P, X, C));
    });
}

int cluster_measure_correlation(int32_t result, int64_t compare, int32_t posvar, int32_t workvar, int64_t first,
                                int64_t end, int32_t thread)
{
    const cl_varlist vl = cl_current_varlist();
    const std::vector<double> y = cl_compare_values(vl, compare);
    const dsa_store *s = dsa_sys.cur;
    const double p = vl.p;
    // First pass: each observation's mean across the variables, kept in the
    // thread's work variable at the observation.
    int rc = cl_measure_loop(posvar, first, end, thread, [&](int64_t obs, const char *rec) {
        double S = 0;
        for (int j = 0; j < vl.p; ++j) S += cl_read(s, rec, vl.var[j]);
        cl_set_row(workvar, obs, S / p);
    });
    // After an early stop some observations have no mean in workvar, so the second pass must not
    // run.
    if (rc) return rc;
    double Sy = 0;
    for (int j = 0; j < vl.p; ++j) Sy += y[j];
    const double mc = Sy / p;
    double C = 0;
    // Comparison values that are all alike can make C 0; product_similarity then gives 1 if the
    // observation's deviations are all 0 too, else 0.
    for (int j = 0; j < vl.p; ++j) C += (y[j] - mc) * (y[j] - mc);
    return cl_measure_loop(posvar, first, end, thread, [&](int64_t obs, const char *rec) {
        const double m = dsa_get_double(s, workvar, static_cast<uint64_t>(obs));
        double X = 0, P = 0;
        for (int j = 0; j < vl.p; ++j) {
            // Centring both sides turns the angular formula into a correlation: (1, 2, 3) against
            // (2, 4, 6) has P = 4, X = 2 and C = 8, hence 4 / sqrt(16) = 1.
            const double x = cl_read(s, rec, vl.var[j]) - m;
            X += x * x;
            P += x * (y[j] - mc);
        }
        cl_store(result, obs, product_similarity(P, X, C));
    });
}

int cluster_gower_run(int32_t result, int64_t compare, int32_t posvar, int64_t count)
{
    // At least one element is requested, so an empty varlist never asks for a zero-byte block.
    const size_t p = static_cast<size_t>(syntax_global.var_count > 0 ? syntax_global.var_count : 1);
    auto *binary = static_cast<uint8_t *>(mem_alloc(p));
    if (!binary) return err_report(909);
    auto *range = static_cast<double *>(mem_alloc(p * sizeof(double)));
    if (!range) {
        mem_free(binary);
        return err_report(909);
    }
    // The code is held until both arrays are released, so a Break inside the kernel frees them as
    // well.
    const int rc = cluster_measure_gower(result, compare, posvar, count, binary, range);
    mem_free(range);
    mem_free(binary);
    return rc;
}

int cluster_measure_gower(int32_t result, int64_t compare, int32_t posvar, int64_t count, uint8_t *binary,
                          double *range)
{
    const cl_varlist vl = cl_current_varlist();
    const std::vector<double> y = cl_compare_values(vl, compare);
    // A variable is binary when every sample value is exactly 0 or 1; a
    // continuous one is divided by its range over the sample.
    for (int j = 0; j < vl.p; ++j) {
        // Assumed binary until a sample value disproves it; the scan stops at the first such
        // value.
        binary[j] = 1;
        for (int64_t k = 1; k <= count; ++k) {
            const double x = cl_value(vl.var[j], cl_row(posvar, k));
            if (x != 0.0 && x != 1.0) {
                binary[j] = 0;
                break;
            }
        }
        // Set for binary variables too, so that no entry of the caller's array stays unfilled.
        range[j] = 0;
        if (binary[j]) continue;
        double lo = CL_MISSING, hi = -CL_MISSING;
        for (int64_t k = 1; k <= count; ++k) {
            const double x = cl_value(vl.var[j], cl_row(posvar, k));
            if (x < lo) lo = x;
            if (x > hi) hi = x;
        }
        // The range spans positions 1 .. count only. If the comparison observation lies outside
        // the sample, its scaled difference can exceed 1.
        range[j] = hi - lo;
    }
    const double p = vl.p;
    for (int64_t k = 1; k <= count; ++k) {
        const int64_t obs = cl_row(posvar, k);
        double B = 0, Q = 0;
        for (int j = 0; j < vl.p; ++j) {
            // Polled per variable rather than per position. A Break returns before this
            // observation is stored, while earlier results remain.
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            const double x = cl_value(vl.var[j], obs);
            if (binary[j]) {
                // Counts a mismatch when x is 1 and y is 0, or x is 0 and y is 1.
                if (x != 0.0 ? y[j] == 0.0 : y[j] == 1.0) B += 1;
            } else if (range[j] != 0.0) {
                Q += std::fabs(y[j] - x) / range[j];
            }
        }
        // One binary mismatch plus a difference of 2 on a range of 8, with two further variables
        // equal, gives (1 + 0.25) / 4 = 0.3125.
        cl_store(result, obs, (B + Q) / p);
    }
    return interp.break_flag;
}
