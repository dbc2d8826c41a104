// Benchmark of summarize, summarize with detail and assert over 10,000,000
// observations, through the command dispatcher:
//   summarize of 10 double variables with processors 1 and 8, against a
//   hand-written two-pass loop over plain double arrays (compensated sum,
//   minimum and maximum, then the squared deviations);
//   summarize x, detail against std::sort of the same values;
//   assert x > 0 in observations per second with processors 1 and 8.
// Prints times and ratios.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/neumaier.h"

namespace {

constexpr int64_t N = 10000000;
constexpr int K = 10;
constexpr double MISS = 0x1p1023;

// The baseline: per array, the compensated sum, minimum and maximum, then
// the compensated sum of squared deviations from the mean.
double two_pass(const std::vector<std::vector<double>> &cols, double *check)
{
    const auto t0 = std::chrono::steady_clock::now();
    double sink = 0;
    for (const std::vector<double> &x : cols) {
        neumaier_sum s;
        double n = 0, mn = HUGE_VAL, mx = -HUGE_VAL;
        for (double v : x) {
            if (!(v < MISS)) continue;
            n += 1;
            s.add(v);
            mn = v < mn ? v : mn;
            mx = v > mx ? v : mx;
        }
        const double mean = s.value() / n;
        neumaier_sum ss;
        for (double v : x) {
            if (!(v < MISS)) continue;
            const double d = v - mean;
            ss.add(d * d);
        }
        sink += ss.value() / (n - 1) + mn + mx;
    }
    *check = sink;
    return seconds_since(t0);
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    std::vector<std::vector<double>> cols(K, std::vector<double>(static_cast<size_t>(N)));
    std::string names;
    for (int k = 0; k < K; ++k) {
        const std::string name = "x" + std::to_string(k + 1);
        dsa_add_var(s, ST_DOUBLE, name.c_str(), "%9.0g");
        names += " " + name;
    }
    uint64_t state = 88172645463325252ull;
    for (int64_t o = 1; o <= N; ++o)
        for (int k = 0; k < K; ++k) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const double v = static_cast<double>(state >> 11) * 0x1p-53 * 1000.0 + k;
            cols[static_cast<size_t>(k)][static_cast<size_t>(o - 1)] = v;
            dsa_put_double(s, k + 1, static_cast<uint64_t>(o), v);
        }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);

    double base = 1e30, check = 0;
    for (int r = 0; r < 3; ++r) base = std::min(base, two_pass(cols, &check));
    set_processors(1);
    const double s1 = best_of("summarize" + names, s, 0);
    set_processors(8);
    const double s8 = best_of("summarize" + names, s, 0);
    std::printf("summarize of %d double variables over %lld observations\n", K, static_cast<long long>(N));
    std::printf("  hand-written two-pass loop %8.3f s   (check %g)\n", base, check);
    std::printf("  processors 1               %8.3f s   ratio to the loop %.2f (target at most 1.5)\n", s1,
                s1 / base);
    std::printf("  processors 8               %8.3f s   speed-up over 1 %.2f (target at least 4)\n", s8, s1 / s8);

    // summarize x1, detail against std::sort of the same values.
    double t_sort = 1e30;
    for (int r = 0; r < 3; ++r) {
        std::vector<double> v = cols[0];
        const auto t0 = std::chrono::steady_clock::now();
        std::sort(v.begin(), v.end());
        t_sort = std::min(t_sort, seconds_since(t0));
    }
    set_processors(1);
    const double d1 = best_of("summarize x1, detail", s, K);
    set_processors(8);
    const double d8 = best_of("summarize x1, detail", s, K);
    std::printf("summarize x1, detail over %lld observations\n", static_cast<long long>(N));
    std::printf("  std::sort of the values    %8.3f s\n", t_sort);
    std::printf("  processors 1               %8.3f s   ratio to std::sort %.2f\n", d1, d1 / t_sort);
    std::printf("  processors 8               %8.3f s   ratio to std::sort %.2f\n", d8, d8 / t_sort);

    // assert x1 > 0.
    set_processors(1);
    const double a1 = best_of("assert x1 > 0", s, 0);
    set_processors(8);
    const double a8 = best_of("assert x1 > 0", s, 0);
    std::printf("assert x1 > 0 over %lld observations\n", static_cast<long long>(N));
    std::printf("  processors 1               %8.3f s   %.3g observations per second\n", a1, N / a1);
    std::printf("  processors 8               %8.3f s   %.3g observations per second, speed-up %.2f (target at "
                "least 4)\n",
                a8, N / a8, a1 / a8);
    dsa_destroy(s);
    return 0;
}
