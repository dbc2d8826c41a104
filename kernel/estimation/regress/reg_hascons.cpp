// The user's own constant of a hascons fit; see reg_hascons.h.
#include "kernel/estimation/regress/reg_hascons.h"

#include <cmath>
#include <vector>

#include "kernel/interp/core/kernel_settings.h"

namespace {

// Centred about a mean that carries a few roundings, a column of one value
// keeps a square sum of about N (mean x 1e-16)^2; a relative spread below
// 1e-13 is read as none. A covariate that close to constant has lost its
// variation to the double's digits anyway.
constexpr double NO_SPREAD = 1e-26;

// A dropped column makes up the constant when what the kept columns leave
// of it is more than this part of its terms (else it is collinear with
// them alone and stays dropped).
constexpr double NOT_CONSTANT = 1e-7;

// A coefficient a_i whose part of x_j's spread is below this share of it
// is rounding.
constexpr double NOISE = 1e-12;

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

int reg_hascons_find(const double *A, const double *centred, int lo, int hi, int32_t *col, double *value,
                     std::vector<double> *coef)
{
    const int64_t ms = ksettings.matsize;
    *col = -1;
    *value = 0.0;
    coef->clear();
    const double N = A[0];
    if (!(N != 0.0)) return 0;
    std::vector<double> a, best;
    try {
        a.assign(static_cast<size_t>(hi > 2 ? hi - 1 : 1), 0.0);
    } catch (...) {
        return 909;
    }
    double best_ratio = NOT_CONSTANT;
    for (int j = lo; j <= hi; ++j) {
        if (A[j * ms + j] != 0.0) continue;
        // a = the kept block's inverse times the centred products with j:
        // x_j - mean_j = sum a_i (x_i - mean_i), so x_j = sum a_i x_i + c0.
        double c0 = A[j] / N, scale = std::fabs(c0);
        const double sd_j = std::sqrt(std::fmax(centred[j * ms + j], 0.0));
        for (int i = lo; i <= hi; ++i) {
            double s = 0.0;
            if (A[i * ms + i] != 0.0)
                for (int l = lo; l <= hi; ++l)
                    if (A[l * ms + l] != 0.0) s += A[i * ms + l] * centred[l * ms + j];
            // A part of x_j's spread that rounding alone leaves is none: times
            // a mean far from zero it would move the constant c0.
            if (std::fabs(s) * std::sqrt(std::fmax(centred[i * ms + i], 0.0)) <= NOISE * sd_j) s = 0.0;
            a[static_cast<size_t>(i - 2)] = s;
            c0 -= s * (A[i] / N);
            scale += std::fabs(s * (A[i] / N));
        }
        if (!std::isfinite(c0) || scale == 0.0) continue;
        const double ratio = std::fabs(c0) / scale;
        if (ratio > best_ratio) {
            best_ratio = ratio;
            *col = j - 2;
            *value = c0;
            best = a;
        }
    }
    if (*col >= 0) {
        try {
            coef->assign(best.begin(), best.end());
        } catch (...) {
            *col = -1;
            return 909;
        }
    }
    return 0;
}

void reg_hascons_fold(double *V, int64_t stride, double *b, int k, int col, double value, const double *coef)
{
    const int c = k - 1;
    if (col < 0 || col >= c || value == 0.0) return;
    // M = I + t e_c' - e_c e_c', t_col = 1 / value, t_i = -a_i / value.
    std::vector<double> t(static_cast<size_t>(k), 0.0);
    for (int i = 0; i < c; ++i) t[static_cast<size_t>(i)] = coef && i != col ? -coef[i] / value : 0.0;
    t[static_cast<size_t>(col)] = 1.0 / value;
    if (b) {
        const double bc = b[c];
        for (int i = 0; i < c; ++i) b[i] += t[static_cast<size_t>(i)] * bc;
        b[c] = 0.0;
    }
    if (!V) return;
    // W = M V: row i gains t_i times row c, row c becomes 0.
    for (int i = 0; i < c; ++i) {
        const double ti = t[static_cast<size_t>(i)];
        if (ti != 0.0)
            for (int j = 0; j < k; ++j) V[i * stride + j] += ti * V[c * stride + j];
    }
    for (int j = 0; j < k; ++j) V[c * stride + j] = 0.0;
    // W M': column j gains t_j times column c, column c becomes 0.
    for (int j = 0; j < c; ++j) {
        const double tj = t[static_cast<size_t>(j)];
        if (tj != 0.0)
            for (int i = 0; i < k; ++i) V[i * stride + j] += tj * V[i * stride + c];
    }
    for (int i = 0; i < k; ++i) V[i * stride + c] = 0.0;
}
