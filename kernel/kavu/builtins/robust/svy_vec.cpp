// Column maximum of the survey-style variances (the vector kernels are
// inline in the header) and the one-sweep kernels' Break poll.
#include "kernel/kavu/builtins/robust/svy_vec.h"

#include <cmath>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/robust/svy_common.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/winhost/win_poll.h"

int64_t col_max(const KavuValue *X, int64_t j)
{
    double best = kbi_real_at(X, 0, j);
    auto take = [&best](double x) {
        if (x > best || std::isnan(best)) best = std::isnan(x) ? best : x;
    };
    if (!X->view) {
        // A plain array, read in place.
        const double *x = static_cast<const double *>(X->data) + j;
        for (int64_t i = 1; i < X->rows; ++i) take(x[i * X->cols]);
    } else {
        for (int64_t i = 1; i < X->rows; ++i) take(kbi_real_at(X, i, j));
    }
    if (!(std::fabs(best) < 9.0e18)) return best < 0 ? INT64_MIN : INT64_MAX;
    return static_cast<int64_t>(best);
}

// Compiled also for AVX2 where the processor has it: each element is formed
// alone (no fused multiply-add), so both forms give the same numbers. The
// differences are formed once, the same numbers as forming them for each
// product.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void svy_outer_add(int64_t k, const double *z, const double *c, double f, double *K)
{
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
    win_poll(winpoll.pollrate[0]);
    return interp.break_flag != 0;
}
