// The user's own constant of a hascons fit; see reg_hascons.h.
#include "kernel/estimation/regress/reg_hascons.h"

#include <cmath>

#include "kernel/interp/core/kernel_settings.h"

namespace {

// Centred about a mean that carries a few roundings, a column of one value
// keeps a square sum of about N (mean x 1e-16)^2; a relative spread below
// 1e-13 is read as none. A covariate that close to constant has lost its
// variation to the double's digits anyway.
constexpr double NO_SPREAD = 1e-26;

bool unspread(const double *A, int64_t ms, int j, double *mean)
{
    const double N = A[0];
    const double m = N != 0.0 ? A[j] / N : 0.0;
    const double d = A[j * ms + j];
    if (mean) *mean = m;
    return std::fabs(d) <= NO_SPREAD * std::fabs(N) * m * m;
}

}  // namespace

int reg_hascons_column(const double *A, int first, int last, double *value)
{
    const int64_t ms = ksettings.matsize;
    for (int j = first; j <= last; ++j) {
        double m = 0.0;
        if (unspread(A, ms, j, &m) && m != 0.0 && std::isfinite(m)) {
            *value = m;
            return j;
        }
    }
    return -1;
}

void reg_hascons_zero_unspread(double *A, int first, int last)
{
    const int64_t ms = ksettings.matsize;
    for (int j = first; j <= last; ++j) {
        if (!unspread(A, ms, j, nullptr)) continue;
        for (int i = 1; i < ms; ++i) A[i * ms + j] = A[j * ms + i] = 0.0;
    }
}

void reg_hascons_uncentre(double *A, int n)
{
    const int64_t ms = ksettings.matsize;
    const double N = A[0];
    if (N == 0.0) return;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j) A[i * ms + j] = A[j * ms + i] = A[i * ms + j] + (A[i] / N) * A[j];
}

void reg_hascons_fold(double *V, int64_t stride, double *b, int k, int col, double value)
{
    const int c = k - 1;
    if (col < 0 || col >= c || value == 0.0) return;
    if (b) {
        b[col] = b[c] / value;
        b[c] = 0.0;
    }
    if (!V) return;
    for (int i = 0; i < c; ++i) {
        if (i == col) continue;
        V[col * stride + i] = V[i * stride + col] = V[c * stride + i] / value;
        V[c * stride + i] = V[i * stride + c] = 0.0;
    }
    V[col * stride + col] = V[c * stride + c] / (value * value);
    V[col * stride + c] = V[c * stride + col] = 0.0;
    V[c * stride + c] = 0.0;
}
