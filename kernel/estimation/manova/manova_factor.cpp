// The Cholesky factor (the shared kernel under the multivariate tests'
// rule), triangular inverse and whitening of those tests.
#include "kernel/estimation/manova/manova_factor.h"

#include <cmath>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/chol_kernel.h"
#include "kernel/interp/core/break_poll.h"

// Shifts the start to the diagonal element (first, first) and keeps the stride lda, so the kernel
// sees a block of order last - first + 1.
int manova_cholesky(double *A, int64_t lda, int32_t first, int32_t last)
{
    const int rc = chol_factor(A + (int64_t)first * lda + first, lda, last - first + 1, chol_rule_manova);
    if (rc == 506) return err_report(506);
    // Any other non-zero code is taken as a Break, so the caller gets the flag's value and not the
    // kernel's code.
    return rc ? interp.break_flag : 0;
}

// Works column by column: column i of the inverse overwrites the factor while the columns to its
// right still hold the factor, which the later sums need. For rows (2, 0) and (1, 4) the result is
// (0.5, 0) and (-0.125, 0.25).
int manova_tri_inverse(double *C, int64_t lda, int32_t n)
{
    auto c = [C, lda](int32_t i, int32_t j) -> double & { return C[(int64_t)i * lda + j]; };
    for (int32_t i = 0; i < n; ++i) {
        if (c(i, i) == 0.0) return err_report(506);
        c(i, i) = 1.0 / c(i, i);
        for (int32_t j = i + 1; j < n; ++j) {
            win_poll(1000);
            double s = 0.0;
            for (int32_t m = i; m < j; ++m) s += c(j, m) * c(m, i);
            // The diagonal of row j is not inverted until i reaches j, hence the division here.
            c(j, i) = -(1.0 / c(j, j)) * s;
        }
        if (interp.break_flag) return interp.break_flag;
    }
    return 0;
}

int manova_whiten(double *A, int64_t lda, const matrix_handle *H, int32_t n, double *diag)
{
    auto a = [A, lda](int32_t i, int32_t j) -> double & { return A[(int64_t)i * lda + j]; };
    std::vector<double> v((size_t)(n > 0 ? n : 1));
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            double s = 0.0;
            // v becomes row i of C^-1 H; the sum stops at i because C^-1 is lower triangular.
            for (int32_t m = 0; m <= i; ++m) s += mat_el(H, m, j) * a(i, m);
            v[(size_t)j] = s;
        }
        for (int32_t m = 0; m <= i; ++m) {
            double s = 0.0;
            for (int32_t t = 0; t <= m; ++t) s += a(m, t) * v[(size_t)t];
            // The results go above the diagonal, since later rows still read C^-1 from the lower
            // triangle. Its diagonal is needed too, so W's own waits in diag.
            if (m == i)
                diag[i] = s;
            else
                a(m, i) = s;
        }
        if (interp_poll_break(100)) return interp.break_flag;
    }
    // C^-1 is no longer needed, so the diagonal and the mirrored upper triangle may now overwrite
    // it.
    for (int32_t i = 0; i < n; ++i) {
        a(i, i) = diag[i];
        for (int32_t j = i + 1; j < n; ++j) a(j, i) = a(i, j);
    }
    return 0;
}
