// Benchmark of the post-estimation stripe helpers: _ms_element_info on
// every element of a 5,000-element stripe (target: at most 0.5 s in all),
// and _ms_means over 1,000,000 observations and 200 columns with
// processors 8 against 1 (target: at least 4 times faster, results within
// 1e-13 relative).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"

namespace {

// Copies the first h.cols values of the stored matrix "means" into a vector of its own, so that
// main() can hold one run's means while later runs store theirs. The class is switched to
// MAT_CLASS_R before the lookup and is left there. When the lookup gives null the vector comes
// back empty, which main() detects by its size.
std::vector<double> r_means()
{
    matst.matrix_class = MAT_CLASS_R;
    matrix_handle h;
    const double *d = mat_lookup("means", &h);
    std::vector<double> out;
    if (d) out.assign(d, d + h.cols);
    return out;
}

}  // namespace

int main()
{
    const int64_t N = 1000000;
    const int K = 200;
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    ksettings.matsize = 11000;

    // 5,000 elements: a factor with 1,000 levels and 4,000 variables.
    std::string names = "matrix colnames E =";
    // The names run 1b.g, 2.g to 1000.g, then v1 to v4000, so they match the 5,000 columns of E
    // one for one.
    for (int i = 1; i <= 1000; ++i) names += " " + std::to_string(i) + (i == 1 ? "b" : "") + ".g";
    for (int i = 1; i <= 4000; ++i) names += " v" + std::to_string(i);
    std::vector<double> row(5000, 1.0);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_store("E", MAT_FULL, row.data(), 5000, 0, 0, 0, 4999)) return 1;
    if (timed(names) < 0) return 1;
    // The clock spans the whole loop, so building the 5,000 command lines counts towards the 0.5 s
    // as well.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 1; i <= 5000; ++i)
        if (timed("_ms_element_info, element(" + std::to_string(i) + ") matrix(E)") < 0) return 1;
    const double info = seconds_since(t0);
    std::printf("_ms_element_info on 5,000 elements: %.3f s (target: at most 0.5 s)\n", info);

    // 200 columns of 1,000,000 observations.
    bench_uniform u;
    std::string cols = "matrix M = J(1, " + std::to_string(K) + ", 0)";
    if (timed(cols) < 0) return 1;
    std::string cn = "matrix colnames M =";
    for (int j = 1; j <= K; ++j) {
        const std::string v = "x" + std::to_string(j);
        if (timed("generate double " + v + " = 0") < 0) return 1;
        cn += " " + v;
    }
    for (int j = 0; j < K; ++j) {
        // The cells are written directly, taking x1 to be variable 1, so no other variable may be
        // added before the generate commands above. They must also create doubles, because eight
        // raw bytes go into each cell.
        const int var = j + 1;
        for (int64_t o = 1; o <= N; ++o) {
            // With u() in [-0.5, 0.5), column j is centred on j with width j + 1: j = 3 gives
            // values in [1, 5).
            const double x = u() * (j + 1) + j;
            std::memcpy(dsa_cell_at(s, var, static_cast<uint64_t>(o)), &x, sizeof x);
        }
    }
    if (timed(cn) < 0) return 1;
    set_processors(1);
    const double t1 = best_time(3, [] { timed("_ms_means M"); });
    const std::vector<double> m1 = r_means();
    for (int p : {2, 4}) {
        set_processors(p);
        const double tp = best_time(3, [] { timed("_ms_means M"); });
        std::printf("_ms_means with processors %d: %.3f s (processors 1: %.3f s)\n", p, tp, t1);
    }
    set_processors(8);
    const double t8 = best_time(3, [] { timed("_ms_means M"); });
    const std::vector<double> m8 = r_means();
    double worst = 0;
    // The floor of 1e-300 keeps the division defined when a mean is exactly 0.
    for (size_t j = 0; j < m1.size() && j < m8.size(); ++j)
        worst = std::max(worst, std::fabs(m1[j] - m8[j]) / std::max(std::fabs(m1[j]), 1e-300));
    // Empty results would skip the loop above and leave worst at 0, which would read as perfect
    // agreement, so the sizes are checked before anything is reported.
    if (m1.size() != static_cast<size_t>(K) || m8.size() != m1.size()) {
        std::printf("_ms_means gave %zu and %zu columns\n", m1.size(), m8.size());
        return 1;
    }
    print_ratio("_ms_means 1e6 x 200, processors 8", t8, t1, "processors 1");
    std::printf("speed-up %.2f (target: at least 4); largest relative difference %.2e (target: at most 1e-13)\n",
                t1 / t8, worst);
    return 0;
}
