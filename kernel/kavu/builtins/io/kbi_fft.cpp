// _fft(h) and _invfft(h): the discrete Fourier transform of a complex
// vector of 2^k elements in place (radix-2 decimation in time: a
// bit-reversal permutation, then butterflies with the twiddle factors
// advanced by the trigonometric recurrence). _fft uses the exponent
// +2 pi i jk / n without scaling; _invfft the exponent -2 pi i jk / n,
// divides by n and sets to 0 the parts that are no larger than the
// rounding of the transform. The vector holds its n real parts followed by
// its n imaginary parts; both halves are worked together.
//
// The command language's fft command sums over dataset variables directly
// (kernel/estimation/fft); a Kavu vector in memory needs this in-place
// factorised routine instead.
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/io/kbi_fft.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

// The transform on interleaved (re, im) pairs, positions counted from 1
// as in the classic routine: the bit reversal, then the butterflies block
// length by block length, the twiddle advanced after each offset.
int fft_interleaved(double *data, int64_t n, double sign, bool (*poll)())
{
    const int64_t nn = 2 * n;
    int64_t j = 1;
    for (int64_t i = 1; i < nn; i += 2) {
        if (poll && poll()) return 1;
        if (j > i) {
            std::swap(data[j - 1], data[i - 1]);
            std::swap(data[j], data[i]);
        }
        int64_t m = n;
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    for (int64_t h = 2; h <= n; h *= 2) {
        if (poll && poll()) return 1;
        const double theta = 2.0 * M_PI / (sign * static_cast<double>(h));
        const double st = std::sin(0.5 * theta);
        const double wpr = -2.0 * st * st, wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        const int64_t half = h / 2;
        for (int64_t k = 0; k < half; ++k) {
            for (int64_t p = 2 * k; p < nn; p += 2 * h) {
                double *x = data + p, *y = data + p + h;
                const double tr = wr * y[0] - wi * y[1];
                const double ti = wr * y[1] + wi * y[0];
                y[0] = x[0] - tr;
                y[1] = x[1] - ti;
                x[0] += tr;
                x[1] += ti;
            }
            const double w = wr;
            wr = wr + (wr * wpr - wi * wpi);
            wi = wi + (wi * wpr + w * wpi);
        }
    }
    return 0;
}

}  // namespace

int kbi_fft_inplace(double *re, double *im, int64_t n, double sign, bool (*poll)())
{
    // The split halves are far apart in memory; the butterflies run on an
    // interleaved copy (the same operations in the same order), which keeps
    // each pair in one cache line.
    std::unique_ptr<double[]> data(new (std::nothrow) double[static_cast<size_t>(2 * n)]);
    if (!data) return 3900;
    for (int64_t k = 0; k < n; ++k) {
        data[2 * k] = re[k];
        data[2 * k + 1] = im[k];
    }
    const int rc = fft_interleaved(data.get(), n, sign, poll);
    for (int64_t k = 0; k < n; ++k) {
        re[k] = data[2 * k];
        im[k] = data[2 * k + 1];
    }
    return rc;
}

void kbi_invfft_scale(double *re, double *im, int64_t n)
{
    double s = 0;
    for (int64_t k = 0; k < n; ++k) s += sf_hypot(re[k], im[k]);
    const double tol = sf_epsilon(100.0 * s), dn = static_cast<double>(n);
    for (int64_t k = 0; k < n; ++k) {
        re[k] = std::fabs(re[k]) <= tol ? 0.0 : re[k] / dn;
        im[k] = std::fabs(im[k]) <= tol ? 0.0 : im[k] / dn;
    }
}

namespace {

void fft_body(int32_t n, bool inverse)
{
    kv_vm.running_builtin = inverse ? "_invfft()" : "_fft()";
    KavuValue *x = kv_arg(n, 1);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_array(x)) return kbi_fail(rc);
    if (x->eltype != KV_COMPLEX) return kbi_fail(3252);
    if (x->rows != 1 && x->cols != 1 && x->rows * x->cols != 0) return kbi_fail(3200);
    const int64_t len = x->rows * x->cols;
    if (len == 0) return kbi_return_empty(n);
    if ((len & (len - 1)) != 0) return kbi_fail(3200);
    double *re = kv_real(x), *im = re + len;
    for (int64_t k = 0; k < len; ++k) {
        if (kbi_missing(re[k]) || kbi_missing(im[k])) {
            kv_clear_elements(x);
            return kbi_return_empty(n);
        }
    }
    if (int rc = kbi_fft_inplace(re, im, len, inverse ? -1.0 : 1.0, kbi_break_pending)) {
        // Break has set the error word already; the vector stays partly
        // transformed.
        if (rc != 1) kbi_fail(rc);
        return;
    }
    if (inverse) kbi_invfft_scale(re, im, len);
    kbi_return_empty(n);
}

void kbi__fft(int32_t n, int32_t) { fft_body(n, false); }
void kbi__invfft(int32_t n, int32_t) { fft_body(n, true); }

}  // namespace

const KavuBuiltinImpl kbi_family_fft[] = {
    {"_fft", kbi__fft, 1, 1},
    {"_invfft", kbi__invfft, 1, 1},
    {nullptr, nullptr},
};
