// Benchmark of the quantile regression _qreg y x1-x5 over 1,000,000
// observations: the iterations it takes, its time per iteration against one
// hand-written pass computing x'z over the sample (the direction values of
// one step, read from the dataset's records), and the speed-up with 8
// processors against 1 (the line search of every step stays serial). Each
// fit runs once: the early steps cross many observations, and the line
// search's linear searches of its candidate set make a fit take minutes.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/stored_results.h"

namespace {

constexpr int64_t N = 1000000;
constexpr int K = 5;

bool make_data(dsa_store *s)
{
    bench_uniform u;
    for (int j = 0; j <= K; ++j) {
        const std::string name = j == 0 ? "y" : "x" + std::to_string(j);
        if (dsa_add_var(s, ST_DOUBLE, name.c_str(), "%10.0g")) return false;
    }
    dsa_mirror_load(s);
    for (int64_t o = 1; o <= N; ++o) {
        double y = 1;
        for (int j = 1; j <= K; ++j) {
            const double x = u() * 4 + j;
            dsa_put_double(s, j + 1, static_cast<uint64_t>(o), x);
            y += x * (j % 2 ? 0.5 : -0.25);
        }
        // Skewed noise: the fit is not the mean's.
        const double e = u();
        y += e * e * 6 + u();
        dsa_put_double(s, 1, static_cast<uint64_t>(o), y);
    }
    interp.committed_vars = static_cast<int32_t>(s->K);
    return true;
}

// One pass over the records: D = x'z for every observation.
double hand_pass(dsa_store *s)
{
    std::vector<double> D(static_cast<size_t>(N) + 1);
    const double z[K + 1] = {0.125, -0.5, 0.25, 0.75, -0.375, 1.5};
    return best_time(5, [&] {
        for (int64_t o = 1; o <= N; ++o) {
            double d = z[K];
            for (int j = 1; j <= K; ++j) d += dsa_get_double(s, j + 1, static_cast<uint64_t>(o)) * z[j - 1];
            D[static_cast<size_t>(o)] = d;
        }
    });
}

double r_value(const char *name)
{
    return ret_lookup(name) == RESULT_NUMERIC ? result_found_value() : -1;
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s || !make_data(s)) return 1;
    const uint32_t k0 = s->K;
    const std::string cmd = "_qreg y x1-x5, nolog";
    set_processors(1);
    const double t1 = timed(cmd);
    dsa_drop_vars_after(s, k0, 0);
    dsa_mirror_load(s);
    const double ic = r_value("ic");
    const double adev1 = r_value("sum_adev");
    set_processors(8);
    const double t8 = timed(cmd);
    const double ic8 = r_value("ic");
    const double adev8 = r_value("sum_adev");
    set_processors(1);
    const double hand = hand_pass(s);
    if (t1 < 0 || t8 < 0) return 1;
    std::printf("_qreg y x1-x5, 1,000,000 obs: %g iterations (%g with 8 processors), sum_adev %.15g / %.15g\n", ic,
                ic8, adev1, adev8);
    print_ratio("_qreg per iteration, processors 1", t1 / ic, hand, "one x'z pass");
    print_ratio("_qreg per iteration, processors 8", t8 / ic8, hand, "one x'z pass");
    print_ratio("_qreg, processors 1 / 8", t1, t8, "processors 8");
    return 0;
}
