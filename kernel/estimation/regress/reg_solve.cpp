// Cholesky and inverse solves of the normal equations; see reg_solve.h.
#include "kernel/estimation/regress/reg_solve.h"

#include <cmath>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/winhost/win_poll.h"

namespace {

constexpr double MISSING_VALUE = 0x1p1023;

bool poll()
{
    win_poll(winpoll.pollrate[1]);
    return interp.break_flag != 0;
}

}  // namespace

int reg_cholesky(double *A, int last)
{
    const int64_t ms = ksettings.matsize;
    for (int i = 0; i <= last; ++i) {
        if (poll()) return 1;
        const double dii = A[i * ms + i];
        if (dii == 0.0) continue;
        for (int j = i; j <= last; ++j) {
            if (poll()) return 1;
            if (A[j * ms + j] == 0.0) continue;
            neumaier_sum s;
            s.add(A[j * ms + i]);
            for (int l = 0; l < i; ++l) s.add(-(A[i * ms + l] * A[j * ms + l]));
            const double v = s.value();
            if (j == i) {
                if (!(v > (i + 1) * dii * 1.176836507e-16)) return err_report(506);
                A[i * ms + i] = std::sqrt(v);
            } else {
                A[j * ms + i] = v / A[i * ms + i];
            }
        }
        for (int j = i + 1; j <= last; ++j) A[i * ms + j] = 0.0;
    }
    return 0;
}

int reg_chol_forward(double *z, int k, const double *A, const double *rhs)
{
    const int64_t ms = ksettings.matsize;
    for (int i = 0; i < k; ++i) {
        if (poll()) return 1;
        if (A[i * ms + i] == 0.0) {
            z[i] = 0.0;
            continue;
        }
        neumaier_sum s;
        s.add(rhs[i]);
        for (int j = 0; j < i; ++j) s.add(-(A[i * ms + j] * z[j]));
        z[i] = s.value() / A[i * ms + i];
    }
    win_poll(winpoll.pollrate[0]);
    return interp.break_flag ? 1 : 0;
}

int reg_chol_back(double *b, int k, const double *A, const double *z)
{
    const int64_t ms = ksettings.matsize;
    for (int i = k - 1; i >= 0; --i) {
        if (poll()) return 1;
        if (A[i * ms + i] == 0.0) {
            b[i] = 0.0;
            continue;
        }
        neumaier_sum s;
        s.add(z[i]);
        for (int j = i + 1; j < k; ++j) s.add(-(A[j * ms + i] * b[j]));
        b[i] = s.value() / A[i * ms + i];
    }
    win_poll(winpoll.pollrate[0]);
    return interp.break_flag ? 1 : 0;
}

int reg_solve_chol(double *b, int k, double *A, double *rhs, double *z, double *s)
{
    const int64_t ms = ksettings.matsize;
    mat_copy_out("xTy", rhs, ms);
    for (int i = 0; i < k; ++i) {
        if (poll()) return 1;
        const double d = A[i * ms + i];
        if (d == 0.0) {
            s[i] = 1.0;
            continue;
        }
        s[i] = d < 0 ? MISSING_VALUE : std::sqrt(d);
        for (int j = 0; j < i; ++j) A[i * ms + j] /= s[i] * s[j];
        A[i * ms + i] = d / (s[i] * s[i]);
    }
    if (int rc = reg_cholesky(A, k - 1)) return rc;
    for (int i = 0; i < k; ++i) rhs[i] /= s[i];
    if (int rc = reg_chol_forward(z, k, A, rhs)) return rc;
    if (int rc = reg_chol_back(b, k, A, z)) return rc;
    for (int i = 0; i < k; ++i) b[i] /= s[i];
    mat_copy_out("VCE", A, ms);
    mat_copy_out("xTy", rhs, ms);
    return interp.break_flag ? 1 : 0;
}

int reg_solve_inverse(double *b, int k, double *V, double *rhs)
{
    const int64_t ms = ksettings.matsize;
    mat_copy_out("VCE", V, ms);
    mat_copy_out("xTy", rhs, ms);
    for (int i = 0; i < k; ++i) {
        if (poll()) return 1;
        neumaier_sum s;
        for (int j = 0; j < k; ++j) s.add(V[i * ms + j] * rhs[j]);
        b[i] = s.value();
    }
    return 0;
}
