// Cholesky and inverse solves of the normal equations; see reg_solve.h.
#include "kernel/estimation/regress/reg_solve.h"

#include <cmath>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/chol_kernel.h"

namespace {

// Solves for least-squares coefficients in one of two ways. The Cholesky path scales A by the
// square roots of its diagonal, factors it, runs a forward and a back solve and then undoes the
// scaling. The inverse path multiplies the stored "VCE" by the stored "xTy". Both use matsize as
// the row stride, and both stop early with 1 on Break, leaving b unfinished.
constexpr double MISSING_VALUE = 0x1p1023;

// The poll at the end of a triangular solve: 1 once Break has been pressed.
int solve_polled()
{
    interp_poll_break();
    return interp_break_code();
}

}  // namespace

int reg_cholesky(double *A, int last)
{
    const int rc = chol_factor(A, ksettings.matsize, last + 1, chol_rule_regress);
    // Code 506 gets its message here, so callers pass the result on without reporting it again.
    return rc == 506 ? err_report(506) : rc;
}

int reg_solve_chol(double *b, int k, double *A, double *rhs, double *z, double *s)
{
    const int64_t ms = ksettings.matsize;
    mat_copy_out("xTy", rhs, ms);
    for (int i = 0; i < k; ++i) {
        if (interp_poll_break(winpoll.pollrate[1])) return 1;
        const double d = A[i * ms + i];
        if (d == 0.0) {
            // A scale of 1 keeps the later divisions by s[i] defined for a column that the
            // factorisation skips.
            s[i] = 1.0;
            continue;
        }
        s[i] = d < 0 ? MISSING_VALUE : std::sqrt(d);
        // Rows go upwards, so s[j] is already set for j < i. With diagonals 4 and 25 the scales
        // are 2 and 5, and an off-diagonal 6 becomes 6 / (2 * 5) = 0.6.
        for (int j = 0; j < i; ++j) A[i * ms + j] /= s[i] * s[j];
        A[i * ms + i] = d / (s[i] * s[i]);
    }
    if (int rc = reg_cholesky(A, k - 1)) return rc;
    for (int i = 0; i < k; ++i) rhs[i] /= s[i];
    if (int rc = chol_forward(z, rhs, A, ms, k, chol_rule_regress)) return rc;
    if (int rc = solve_polled()) return rc;
    if (int rc = chol_back(b, z, A, ms, k, chol_rule_regress)) return rc;
    if (int rc = solve_polled()) return rc;
    // The solve gave coefficients of the scaled columns; dividing by the same s returns them to
    // the units of the data.
    for (int i = 0; i < k; ++i) b[i] /= s[i];
    // A now holds the factor and rhs the scaled values, so both are loaded afresh for the caller.
    mat_copy_out("VCE", A, ms);
    mat_copy_out("xTy", rhs, ms);
    return interp_break_code();
}

int reg_solve_inverse(double *b, int k, double *V, double *rhs)
{
    const int64_t ms = ksettings.matsize;
    mat_copy_out("VCE", V, ms);
    mat_copy_out("xTy", rhs, ms);
    for (int i = 0; i < k; ++i) {
        if (interp_poll_break(winpoll.pollrate[1])) return 1;
        neumaier_sum s;
        for (int j = 0; j < k; ++j) s.add(V[i * ms + j] * rhs[j]);
        b[i] = s.value();
    }
    return 0;
}
