// Benchmark of summarize, summarize with detail and assert over 10,000,000
// observations, through the command dispatcher:
//   summarize of 10 double variables with processors 1 and 8, against a
//   hand-written two-pass loop over plain double arrays (compensated sum,
//   minimum and maximum, then the squared deviations);
//   summarize x, detail against std::sort of the same values;
//   summarize x1-x10, detail with processors 1 and 8, against a hand loop
//   over the plain double arrays (the two passes, then std::nth_element
//   for each percentile's and extreme's position on a copy) and against
//   numpy/scipy on arrays of the same shape (percentile, mean, var, skew,
//   kurtosis), in the same run;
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

// The detail baseline: per array the compensated sum, then the moments
// about the mean, then each wanted sorted position by std::nth_element on
// a copy (positions of the percentiles 1 .. 99 and the four smallest and
// largest).
double detail_loop(const std::vector<std::vector<double>> &cols, double *check)
{
    const auto t0 = std::chrono::steady_clock::now();
    double sink = 0;
    std::vector<double> v;
    for (const std::vector<double> &x : cols) {
        neumaier_sum s;
        for (double a : x) s.add(a);
        const double n = static_cast<double>(x.size()), mean = s.value() / n;
        neumaier_sum ss;
        double s3 = 0, s4 = 0;
        for (double a : x) {
            const double d = a - mean, dd = d * d;
            ss.add(dd);
            s3 += dd * d;
            s4 += d * dd * d;
        }
        v = x;
        const int64_t m = static_cast<int64_t>(v.size());
        const double pct[9] = {1, 5, 10, 25, 50, 75, 90, 95, 99};
        for (double p : pct) {
            const int64_t k = std::min<int64_t>(m - 1, static_cast<int64_t>(std::floor(m * p / 100)));
            std::nth_element(v.begin(), v.begin() + k, v.end());
            sink += v[static_cast<size_t>(k)];
        }
        for (int64_t k : {int64_t{3}, m - 4}) {
            std::nth_element(v.begin(), v.begin() + k, v.end());
            sink += v[static_cast<size_t>(k)];
        }
        sink += ss.value() + s3 + s4;
    }
    *check = sink;
    return seconds_since(t0);
}

// numpy and scipy on K arrays of N uniform values: the best of three
// seconds, or -1 when they cannot be run.
double numpy_detail()
{
    const std::string script = "/usr/bin/python3 -c \"import time, numpy as np\n"
                               "from scipy import stats\n"
                               "X = [np.random.default_rng(k).random(" + std::to_string(N) + ") * 1000 + k for k in range(" +
                               std::to_string(K) + ")]\n"
                               "best = 1e9\n"
                               "for r in range(3):\n"
                               "    t = time.perf_counter()\n"
                               "    for x in X:\n"
                               "        q = np.percentile(x, [1, 5, 10, 25, 50, 75, 90, 95, 99])\n"
                               "        m = x.mean(); v = x.var(ddof=1); s = stats.skew(x); k = stats.kurtosis(x)\n"
                               "    best = min(best, time.perf_counter() - t)\n"
                               "print('%.6f' % best)\" 2>/dev/null";
    FILE *py = popen(script.c_str(), "r");
    double t = -1;
    if (!py || std::fscanf(py, "%lf", &t) != 1) t = -1;
    if (py) pclose(py);
    return t;
}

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
    bench_print_load();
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

    // summarize x1-x10, detail.
    double t_detail = 1e30, check_detail = 0;
    for (int r = 0; r < 2; ++r) t_detail = std::min(t_detail, detail_loop(cols, &check_detail));
    const std::string all = "summarize x1-x" + std::to_string(K) + ", detail";
    set_processors(1);
    const double e1 = best_of(all, s, K);
    set_processors(8);
    const double e8 = best_of(all, s, K);
    const double np_detail = numpy_detail();
    std::printf("summarize x1-x%d, detail over %lld observations\n", K, static_cast<long long>(N));
    std::printf("  hand loop (nth_element)    %8.3f s   (check %g)\n", t_detail, check_detail);
    std::printf("  processors 1               %8.3f s   ratio to the loop %.2f\n", e1, e1 / t_detail);
    std::printf("  processors 8               %8.3f s   ratio to the loop %.2f\n", e8, e8 / t_detail);
    if (np_detail > 0)
        std::printf("  numpy/scipy                %8.3f s   ratio at 8 %.2f, at 1 %.2f (target at most 1)\n", np_detail,
                    e8 / np_detail, e1 / np_detail);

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
