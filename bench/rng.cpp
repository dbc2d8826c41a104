// Benchmark of the random numbers: "generate double u = runiform()" and
// "generate double z = rnormal()" over 10,000,000 observations against
// hand-written loops on the same generator (mt64_next with the uniform
// transform; rv_normal with n = 1) over the same cells, one normal fill of
// 10,000,000, and "set rngstream 1000" from a fresh seed (999 jumps).
// Draws follow observation order, so generate runs them on one thread.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/rng/rng_mt64.h"
#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/expr/rvlib/rv_library.h"

namespace {

constexpr int64_t N = 10000000;
constexpr int MT64 = 2;

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    // One variable stays, so that runs cut back to it.
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    set_processors(1);

    // Hand-written loops. Each makes its variable as generate does (without
    // the fill of missing values, every cell then written), so that both
    // pay for the new variable's storage; the loops into a variable that
    // exists already are timed as well.
    auto hand = [&](bool fresh, auto draw) {
        double best = 1e30;
        for (int k = 0; k < 3; ++k) {
            mt64_seed(1);
            if (!fresh) dsa_add_var(s, ST_DOUBLE, "h", "%9.0g");
            auto t0 = std::chrono::steady_clock::now();
            if (fresh) {
                interp.defer_var_fill = 1;
                dsa_add_var(s, ST_DOUBLE, "h", "%9.0g");
            }
            for (int64_t o = 1; o <= N; ++o) dsa_put_double(s, 2, static_cast<uint64_t>(o), draw());
            best = std::min(best, seconds_since(t0));
            interp.unfilled_var = 0;
            dsa_drop_vars_after(s, 1, 0);
            dsa_mirror_load(s);
        }
        return best;
    };
    auto uniform = [] { return mt64_uniform_of(mt64_next()); };
    auto normal = [] {
        double z;
        rv_normal(0, 1, 1, &z, 1, MT64);
        return z;
    };
    const double t_hand_u = hand(true, uniform), t_old_u = hand(false, uniform);
    const double t_hand_z = hand(true, normal), t_old_z = hand(false, normal);
    interp.committed_vars = static_cast<int32_t>(s->K);

    const double g_u = best_of("generate double u = runiform()", s, 1);
    const double g_z = best_of("generate double z = rnormal()", s, 1);

    // One fill of 10,000,000 normal draws.
    std::vector<double> fill(static_cast<size_t>(N));
    double t_fill = 1e30;
    for (int k = 0; k < 3; ++k) {
        mt64_seed(1);
        auto t0 = std::chrono::steady_clock::now();
        rv_normal(0, 1, N, fill.data(), 1, MT64);
        t_fill = std::min(t_fill, seconds_since(t0));
    }

    // Stream 1000 of a fresh seed: 999 jumps of 2^128 draws.
    mt64s_streams = mt64s_streams_t{};
    auto t0 = std::chrono::steady_clock::now();
    const double t_stream = timed("set rngstream 1000") >= 0 ? seconds_since(t0) : -1;

    std::printf("generate double u = runiform() over %lld observations (mt64, processors 1)\n",
                static_cast<long long>(N));
    std::printf("  hand loop of mt64_next   %8.3f s   (%.3f s into a variable that exists)\n", t_hand_u, t_old_u);
    std::printf("  generate                 %8.3f s   ratio to hand loop %.2f\n", g_u, g_u / t_hand_u);
    std::printf("generate double z = rnormal() over %lld observations\n", static_cast<long long>(N));
    std::printf("  hand loop of rv_normal   %8.3f s   (%.3f s into a variable that exists)\n", t_hand_z, t_old_z);
    std::printf("  generate                 %8.3f s   ratio to hand loop %.2f\n", g_z, g_z / t_hand_z);
    std::printf("rv_normal filling %lld values %8.3f s   (%.1f ns a draw)\n", static_cast<long long>(N), t_fill,
                t_fill / N * 1e9);
    std::printf("set rngstream 1000 from a fresh seed  %8.3f s   %.3f ms a jump\n", t_stream,
                t_stream / 999 * 1e3);
    dsa_destroy(s);
    return 0;
}
