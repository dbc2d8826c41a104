// Benchmark of tabulate over 10,000,000 observations, through the command
// dispatcher, on the kernel thread only:
//   tabulate g (100 levels) against a hand-written loop over a plain double
//   array counting into a hash map and then sorting the keys (target: at
//   most 2 times the loop);
//   tabulate g h, chi2 (100 x 10 cells), reported;
//   tabulate g, summarize(y) (100 groups) against a hand-written
//   three-pass loop (counts and sums, then squared deviations about each
//   group's mean, then about the grand mean), reported.
// Prints times and ratios.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/neumaier.h"

namespace {

constexpr int64_t N = 10000000;
constexpr double MISS = 0x1p1023;

double count_loop(const std::vector<double> &g, double *check)
{
    return best_time(3, [&] {
        std::unordered_map<double, double> counts;
        for (double v : g) {
            if (!(v < MISS)) continue;
            counts[v] += 1;
        }
        std::vector<double> keys;
        keys.reserve(counts.size());
        for (const auto &kv : counts) keys.push_back(kv.first);
        std::sort(keys.begin(), keys.end());
        *check = counts[keys.front()] + static_cast<double>(keys.size());
    });
}

double summary_loop(const std::vector<double> &g, const std::vector<double> &y, double *check)
{
    return best_time(3, [&] {
        std::unordered_map<double, int> index;
        std::vector<neumaier_sum> sum, ss;
        std::vector<double> count;
        std::vector<int> cell(g.size());
        for (size_t i = 0; i < g.size(); ++i) {
            auto it = index.find(g[i]);
            int k;
            if (it == index.end()) {
                k = static_cast<int>(sum.size());
                index.emplace(g[i], k);
                sum.emplace_back();
                ss.emplace_back();
                count.push_back(0);
            } else {
                k = it->second;
            }
            cell[i] = k;
            count[static_cast<size_t>(k)] += 1;
            sum[static_cast<size_t>(k)].add(y[i]);
        }
        std::vector<double> mean(sum.size());
        neumaier_sum all;
        for (size_t k = 0; k < sum.size(); ++k) {
            mean[k] = sum[k].value() / count[k];
            all.add(sum[k].value());
        }
        for (size_t i = 0; i < g.size(); ++i) {
            const double d = y[i] - mean[static_cast<size_t>(cell[i])];
            ss[static_cast<size_t>(cell[i])].add(d * d);
        }
        const double grand = all.value() / static_cast<double>(g.size());
        neumaier_sum tss;
        for (double v : y) tss.add((v - grand) * (v - grand));
        *check = ss[0].value() + tss.value();
    });
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    dsa_add_var(s, ST_DOUBLE, "g", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "h", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "y", "%9.0g");
    std::vector<double> g(static_cast<size_t>(N)), y(static_cast<size_t>(N));
    bench_uniform u;
    for (int64_t o = 1; o <= N; ++o) {
        const double gv = std::floor((u() + 0.5) * 100);
        const double hv = std::floor((u() + 0.5) * 10);
        const double yv = 100 * u() + gv;
        g[static_cast<size_t>(o - 1)] = gv;
        y[static_cast<size_t>(o - 1)] = yv;
        dsa_put_double(s, 1, static_cast<uint64_t>(o), gv);
        dsa_put_double(s, 2, static_cast<uint64_t>(o), hv);
        dsa_put_double(s, 3, static_cast<uint64_t>(o), yv);
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    set_processors(1);

    double check = 0;
    const double base = count_loop(g, &check);
    const double t1 = best_of("tabulate g", s, 0);
    std::printf("tabulate g over %lld observations with 100 levels\n", static_cast<long long>(N));
    print_ratio("tabulate g", t1, base, "hash-map loop + sort");
    std::printf("  (target: ratio at most 2; check %g)\n", check);

    const double t2 = best_of("tabulate g h, chi2", s, 0);
    std::printf("tabulate g h, chi2 (100 x 10 cells)\n");
    print_ratio("tabulate g h, chi2", t2, base, "hash-map loop + sort");

    const double sbase = summary_loop(g, y, &check);
    const double t3 = best_of("tabulate g, summarize(y)", s, 0);
    std::printf("tabulate g, summarize(y) (100 groups)\n");
    print_ratio("tabulate g, summarize(y)", t3, sbase, "three-pass loop");
    std::printf("  (check %g)\n", check);
    dsa_destroy(s);
    return 0;
}
