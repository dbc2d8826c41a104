// Benchmark of _logit y x1-x10 over 10,000,000 observations at processors
// 1 and 8, each against a hand-written Newton loop in the same run: the
// same start values as the command (0, the constant at ln(p / (1 - p))) and
// as many Newton steps as the command's iterations, every evaluation
// accumulating f, g and the Hessian's upper triangle over contiguous rows
// of (x1..x10, 1); at 8 threads each thread sums its contiguous chunk into
// its own slot and the slots are added in thread order. Targets: at most 2
// times the loop at each thread count, a set-up (the iterate(0) fit less
// one hand evaluation) of at most 0.2 s, and at least 4 times faster with
// 8 processors than with 1. The _probit and _logit ..., robust times are
// shown as well.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_newton.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/dsa_cell.h"

namespace {

constexpr int64_t N = 10000000;
constexpr int KX = 10;
constexpr int K = KX + 1;  // x1..x10 and the constant

// y (variable 1) and x1..x10 (variables 2..11): uniform regressors on
// [-1, 1) and y = 1 when x'beta plus logistic noise is positive, so both
// outcomes occur at every x and the estimates are finite. The rows
// (x1..x10, 1) and the outcomes are kept for the hand loop.
bool make_data(dsa_store *s, std::vector<double> *rows, std::vector<double> *y)
{
    if (!bench_add_y_x(s, KX)) return false;
    rows->assign(static_cast<size_t>(N) * K, 0.0);
    y->assign(static_cast<size_t>(N), 0.0);
    bench_uniform u;
    for (int64_t o = 1; o <= N; ++o) {
        double *r = rows->data() + (o - 1) * K;
        double xb = 0.25;
        for (int j = 1; j <= KX; ++j) {
            const double x = 2 * u();
            dsa_put_double(s, j + 1, static_cast<uint64_t>(o), x);
            r[j - 1] = x;
            xb += x * (j % 2 ? 0.5 : -0.3) * (1 + j / 10.0);
        }
        r[KX] = 1.0;
        const double v = u() + 0.5;  // in [0, 1)
        const double e = v > 0 ? std::log(v / (1 - v)) : -40;
        const double out = xb + e > 0 ? 1 : 0;
        dsa_put_double(s, 1, static_cast<uint64_t>(o), out);
        (*y)[static_cast<size_t>(o - 1)] = out;
    }
    interp.committed_vars = static_cast<int32_t>(s->K);
    return true;
}

using slot = bench_slot<K>;

// The sums over rows lo..hi-1 into a slot on this thread's stack, then
// copied to out.
void sum_rows(const double *rows, const double *y, int64_t lo, int64_t hi, const double *b, slot *out)
{
    slot local;
    slot *s = &local;
    std::memset(s, 0, sizeof *s);
    for (int64_t o = lo; o < hi; ++o) {
        const double *x = rows + o * K;
        double z = 0;
        for (int j = 0; j < K; ++j) z += x[j] * b[j];
        const double e = std::exp(z);
        const double p = e / (1 + e), q = 1 - p;
        const bool succ = y[o] != 0;
        s->f -= std::log(succ ? p : q);
        const double r = succ ? q : -p, h = p * q;
        for (int i = 0; i < K; ++i) s->g[i] -= r * x[i];
        for (int i = 0; i < K; ++i) {
            const double hx = h * x[i];
            double *row = s->H + i * K;
            for (int j = i; j < K; ++j) row[j] += hx * x[j];
        }
    }
    *out = local;
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    ksettings.matsize = 400;
    std::vector<double> rows, y;
    if (!make_data(s, &rows, &y)) return 1;
    const uint32_t k0 = s->K;
    double succ = 0;
    for (double v : y) succ += v;
    const double p = succ / static_cast<double>(N);
    double b0[K] = {};  // the command's start values
    b0[KX] = std::log(p / (1 - p));
    std::printf("_logit y x1-x10, 10,000,000 observations, %.0f successes\n", succ);
    return bench_newton_rounds<K>("_logit", "_probit", "quietly", "y x1-x10", N, b0, s, k0,
                                  [&](const double *b, int64_t lo, int64_t hi, slot *out) {
                                      sum_rows(rows.data(), y.data(), lo, hi, b, out);
                                  });
}
