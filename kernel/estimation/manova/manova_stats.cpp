// The four multivariate test statistics and their stored matrices.
#include "kernel/estimation/manova/manova_stats.h"

#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/core/break_poll.h"

// Turns the eigenvalues of one hypothesis into four test statistics with F approximations, and
// stores them as labelled matrices. The computation fills plain arrays in order: statistics, then
// degrees of freedom, exactness flags, F values and p-values, each stage using the ones before.
// The storing routine wraps it, switches the current matrix class for the duration, and keeps
// partial values when Break interrupts the sum. Eigenvalues must come largest first, since the
// first one alone decides whether there is a test and is used as Roy's root.
int manova_stats_compute(double nu_h, const double *eig, int32_t count, double p, double nu_e, double stat[24],
                         double aux[3])
{
    if (!(eig[0] > 0.0)) return 9327;
    auto at = [stat](int r, int c) -> double & { return stat[r * 6 + c]; };
    // Set first so that a Break in the loop below leaves missing values and zero degrees of
    // freedom, not garbage.
    for (int r = 0; r < 4; ++r) {
        at(r, MANOVA_STAT) = MATH_MISSING;
        at(r, MANOVA_F) = MATH_MISSING;
        at(r, MANOVA_DF1) = 0.0;
        at(r, MANOVA_DF2) = 0.0;
        at(r, MANOVA_P) = MATH_MISSING;
        at(r, MANOVA_EXACT) = MATH_MISSING;
    }
    at(MANOVA_WILKS, MANOVA_STAT) = 1.0;
    at(MANOVA_PILLAI, MANOVA_STAT) = 0.0;
    at(MANOVA_LAWLEY, MANOVA_STAT) = 0.0;
    at(MANOVA_ROY, MANOVA_STAT) = eig[0];
    // Eigenvalues 1 and 0.25 give Wilks 0.5 * 0.8 = 0.4, Pillai 0.5 + 0.2 = 0.7 and Lawley 1.25.
    for (int32_t j = 0; j < count; ++j) {
        if (interp_poll_break(100)) return interp.break_flag;
        const double l = eig[j];
        at(MANOVA_WILKS, MANOVA_STAT) *= 1.0 / (1.0 + l);
        at(MANOVA_PILLAI, MANOVA_STAT) += l / (1.0 + l);
        at(MANOVA_LAWLEY, MANOVA_STAT) += l;
    }
    // With nu_h = 3, p = 2 and nu_e = 20: s = 2, m = 0 and n = 8.5.
    const double s = nu_h < p ? nu_h : p;
    const double m = (std::fabs(nu_h - p) - 1.0) / 2.0;
    const double n = (nu_e - p - 1.0) / 2.0;
    aux[0] = s;
    aux[1] = m;
    aux[2] = n;

    // Rao's t for the F approximation of Wilks' lambda.
    const double a = p * p * nu_h * nu_h - 4.0;
    const double b = p * p + nu_h * nu_h - 5.0;
    double t = 1.0;
    // The same case gives a = 32, b = 8 and t = 2. For whole positive p and nu_h, b is zero or
    // less just at (1,1), (1,2) and (2,1); t stays 1 there, which avoids a zero or negative
    // divisor.
    if (b > 0.0 && a != 0.0) t = a / b < 0.0 ? MATH_MISSING : std::sqrt(a / b);

    at(MANOVA_WILKS, MANOVA_DF1) = p * nu_h;
    // Continuing the example, Wilks has 6 and 38 degrees of freedom, Pillai 6 and 40, Lawley 6 and
    // 36, and Roy 3 and 20.
    at(MANOVA_WILKS, MANOVA_DF2) = t * (nu_e - (p - nu_h + 1.0) / 2.0) - (p * nu_h - 2.0) / 2.0;
    at(MANOVA_PILLAI, MANOVA_DF1) = s * (2.0 * m + s + 1.0);
    at(MANOVA_PILLAI, MANOVA_DF2) = s * (2.0 * n + s + 1.0);
    at(MANOVA_LAWLEY, MANOVA_DF1) = at(MANOVA_PILLAI, MANOVA_DF1);
    at(MANOVA_LAWLEY, MANOVA_DF2) = 2.0 * (s * n + 1.0);
    if (nu_h == 1.0) {
        at(MANOVA_ROY, MANOVA_DF1) = p;
        at(MANOVA_ROY, MANOVA_DF2) = nu_e - p + 1.0;
    } else {
        at(MANOVA_ROY, MANOVA_DF1) = p > nu_h ? p : nu_h;
        at(MANOVA_ROY, MANOVA_DF2) = nu_e - at(MANOVA_ROY, MANOVA_DF1) + nu_h;
    }

    const double wexact = (p <= 2.0 || nu_h <= 2.0) ? 1.0 : 0.0;
    at(MANOVA_WILKS, MANOVA_EXACT) = wexact;
    // These are exact when their degrees of freedom coincide with an exact Wilks F. In the example
    // 40 and 36 differ from 38, so neither is; with p = 1, nu_h = 3 and nu_e = 20 the three agree
    // on 3 and 20.
    for (int r : {MANOVA_PILLAI, MANOVA_LAWLEY}) {
        at(r, MANOVA_EXACT) = wexact != 0.0 && at(r, MANOVA_DF1) == at(MANOVA_WILKS, MANOVA_DF1) &&
                                      at(r, MANOVA_DF2) == at(MANOVA_WILKS, MANOVA_DF2)
                                  ? 1.0
                                  : 0.0;
    }
    at(MANOVA_ROY, MANOVA_EXACT) = (nu_h == 1.0 || p == 1.0) ? 1.0 : 0.0;

    // Wilks' F works on the t-th root: 0.4 to the power 1/2 is 0.632, and 38 * 0.368 / (6 * 0.632)
    // is about 3.68.
    const double r = bif_pow(at(MANOVA_WILKS, MANOVA_STAT), 1.0 / t);
    at(MANOVA_WILKS, MANOVA_F) = at(MANOVA_WILKS, MANOVA_DF2) * (1.0 - r) / (at(MANOVA_WILKS, MANOVA_DF1) * r);
    const double V = at(MANOVA_PILLAI, MANOVA_STAT);
    at(MANOVA_PILLAI, MANOVA_F) = (2.0 * n + s + 1.0) * V / ((s - V) * (2.0 * m + s + 1.0));
    at(MANOVA_LAWLEY, MANOVA_F) =
        at(MANOVA_LAWLEY, MANOVA_DF2) * at(MANOVA_LAWLEY, MANOVA_STAT) / (at(MANOVA_LAWLEY, MANOVA_DF1) * s);
    at(MANOVA_ROY, MANOVA_F) = at(MANOVA_ROY, MANOVA_DF2) * eig[0] / at(MANOVA_ROY, MANOVA_DF1);
    for (int row = 0; row < 4; ++row)
        at(row, MANOVA_P) = bif_Ftail(at(row, MANOVA_F), at(row, MANOVA_DF1), at(row, MANOVA_DF2));
    return 0;
}

namespace {

// A labelled matrix of the current class from a row-major array.
int store_labelled(const char *name, int cls, const double *v, int rows, int cols, const char *const *rlab,
                   const char *const *clab)
{
    // The old matrix is looked up by cls but the new one is stored under the current class, so the
    // caller must have made the two equal.
    if (void *old = nobj_find_payload(name, cls)) nobj_free(old);
    if (!mat_store(name, MAT_FULL, v, cols, 0, rows - 1, 0, cols - 1)) return 950;
    ms_stripe *rs = ms_create_for_matrix(name, cls, 0, rows);
    if (!rs) return 950;
    for (int i = 0; i < rows; ++i)
        if (ms_append(rs, nullptr, 0, "", rlab[i])) return 950;
    ms_stripe *cs = ms_create_for_matrix(name, cls, 1, cols);
    if (!cs) return 950;
    for (int j = 0; j < cols; ++j)
        if (ms_append(cs, nullptr, 0, "", clab[j])) return 950;
    return 0;
}

} // namespace

int manova_tests(const char *stat_name, const char *aux_name, int cls, double nu_h, const double *eig,
                 int32_t count, double p, double nu_e)
{
    if (!(eig[0] > 0.0)) return 9327;
    double stat[24];
    double aux[3] = {MATH_MISSING, MATH_MISSING, MATH_MISSING};
    // The Break code is held back until the end, so the values reached so far are still stored. It
    // cannot be 9327, which was ruled out above.
    const int brk = manova_stats_compute(nu_h, eig, count, p, nu_e, stat, aux);
    static const char *const rows[4] = {"Wilks", "Pillai", "Lawley", "Roy"};
    static const char *const cols[6] = {"statistic", "F", "df1", "df2", "pvalue", "exact"};
    static const char *const arows[3] = {"s", "m", "n"};
    static const char *const acol[1] = {"value"};
    // Removed before the statistics are stored; if that store fails, no auxiliary matrix from an
    // earlier hypothesis is left beside it.
    if (void *old = nobj_find_payload(aux_name, cls)) nobj_free(old);
    matst.matrix_class = cls;
    int rc = store_labelled(stat_name, cls, stat, 4, 6, rows, cols);
    if (!rc) rc = store_labelled(aux_name, cls, aux, 3, 1, arows, acol);
    matst.matrix_class = MAT_CLASS_EST;
    if (rc) return rc;
    win_pump_pending(1);
    return brk;
}

int manova10_tests(const char *stat_name, const char *aux_name, int cls, double nu_h, const double *eig,
                   int32_t count, double p, double nu_e)
{
    return manova_tests(stat_name, aux_name, cls, nu_h, eig, count, p, nu_e);
}
