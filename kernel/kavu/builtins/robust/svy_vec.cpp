// Column maximum of the survey-style variances (the vector kernels are
// inline in the header) and the one-sweep kernels' Break poll.
#include "kernel/kavu/builtins/robust/svy_vec.h"

#include <cmath>
#include <utility>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/robust/svy_common.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// best takes x as col_max does: the larger number, passing over what is not
// a number.
inline void col_take(double &best, double x)
{
    if (x > best || std::isnan(best)) best = std::isnan(x) ? best : x;
}

// Rows [a, b) (a < b) of column j.
double col_best(const KavuValue *X, int64_t j, int64_t a, int64_t b)
{
    double best = kbi_real_at(X, a, j);
    if (!X->view) {
        // A plain array, read in place.
        const double *x = static_cast<const double *>(X->data) + j;
        for (int64_t i = a + 1; i < b; ++i) col_take(best, x[i * X->cols]);
    } else {
        for (int64_t i = a + 1; i < b; ++i) col_take(best, kbi_real_at(X, i, j));
    }
    return best;
}

int64_t col_trunc(double best)
{
    if (!(std::fabs(best) < 9.0e18)) return best < 0 ? INT64_MIN : INT64_MAX;
    return static_cast<int64_t>(best);
}

}  // namespace

int64_t col_max(const KavuValue *X, int64_t j) { return col_trunc(col_best(X, j, 0, X->rows)); }

int64_t col_max_pieces(const KavuValue *X, int64_t j, int64_t chunk, int32_t threads)
{
    const int64_t n = X->rows;
    if (threads < 2 || chunk >= n) return col_max(X, j);
    std::vector<double> best(static_cast<size_t>((n + chunk - 1) / chunk));
    svy_run(n, chunk, threads, [&](int64_t lo, int64_t hi, int32_t piece) { best[piece] = col_best(X, j, lo, hi); });
    // The pieces' maxima in order: the same rule gives the same number.
    double b = best[0];
    for (double x : best) col_take(b, x);
    return col_trunc(b);
}

namespace {

// The products for K elements known when compiled: the loops unrolled into
// straight-line code.
template <int64_t K>
void outer_k(const double *z, const double *c, double f, double *Kp)
{
    double d[K];
#pragma GCC unroll 16
    for (int64_t e = 0; e < K; ++e) d[e] = z[e] - c[e];
#pragma GCC unroll 16
    for (int64_t e = 0; e < K; ++e) {
        const double de = f * d[e];
        double *__restrict row = Kp + e * K;
#pragma GCC unroll 16
        for (int64_t g = e; g < K; ++g) row[g] += de * d[g];
    }
}

using outer_fn = void (*)(const double *, const double *, double, double *);

template <int64_t... Ks>
outer_fn pick_outer(int64_t k, std::integer_sequence<int64_t, Ks...>)
{
    outer_fn f = nullptr;
    ((k == Ks + 1 ? (f = outer_k<Ks + 1>, 0) : 0), ...);
    return f;
}

}  // namespace

// Compiled also for AVX2 where the processor has it: each element is formed
// alone (no fused multiply-add), so both forms give the same numbers. The
// differences are formed once, the same numbers as forming them for each
// product; up to 16 elements the loops are compiled for the count.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void svy_outer_add(int64_t k, const double *z, const double *c, double f, double *K)
{
    if (k <= 16)
        if (outer_fn fn = pick_outer(k, std::make_integer_sequence<int64_t, 16>{})) return fn(z, c, f, K);
    constexpr int64_t room = 64;
    if (k > room) {
        for (int64_t e = 0; e < k; ++e) {
            const double de = f * (z[e] - c[e]);
            for (int64_t g = e; g < k; ++g) K[e * k + g] += de * (z[g] - c[g]);
        }
        return;
    }
    double d[room];
    for (int64_t e = 0; e < k; ++e) d[e] = z[e] - c[e];
    for (int64_t e = 0; e < k; ++e) {
        const double de = f * d[e];
        double *__restrict row = K + e * k;
        for (int64_t g = e; g < k; ++g) row[g] += de * d[g];
    }
}

bool svy_poll_break()
{
    return interp_poll_break(winpoll.pollrate[0]) != 0;
}
