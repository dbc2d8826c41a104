// Benchmark of the generate and replace commands over 10,000,000
// observations: "generate double z = x*2 + y/3" and "replace x = x + 1" run
// through the command dispatcher with processors 1 and 8, against
// hand-written loops over the same cells. Prints times and ratios.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/flow/prefix_cmds.h"

namespace {

constexpr int64_t N = 10000000;
constexpr double MISS = 0x1p1023;

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "y", "%9.0g");
    for (int64_t o = 1; o <= N; ++o) {
        dsa_put_double(s, 1, static_cast<uint64_t>(o), o * 0.25);
        dsa_put_double(s, 2, static_cast<uint64_t>(o), (o % 1000) - 500.0);
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);

    // Hand-written loops over the same cells with the same missing-value rules.
    dsa_add_var(s, ST_DOUBLE, "h", "%9.0g");
    double t_hand_gen = 1e30, t_hand_rep = 1e30;
    for (int k = 0; k < 3; ++k) {
        auto t0 = std::chrono::steady_clock::now();
        for (int64_t o = 1; o <= N; ++o) {
            const uint64_t r = static_cast<uint64_t>(o);
            const double x = dsa_get_double(s, 1, r), y = dsa_get_double(s, 2, r);
            const double a = x >= MISS ? MISS : x * 2;
            const double b = y >= MISS ? MISS : y / 3;
            dsa_put_double(s, 3, r, (a >= MISS || b >= MISS) ? MISS : a + b);
        }
        t_hand_gen = std::min(t_hand_gen, seconds_since(t0));
        t0 = std::chrono::steady_clock::now();
        uint64_t changes = 0;
        for (int64_t o = 1; o <= N; ++o) {
            const uint64_t r = static_cast<uint64_t>(o);
            const double old = dsa_get_double(s, 3, r);
            const double x = old >= MISS ? MISS : old + 1;
            if (x < old || x > old) {
                dsa_put_double(s, 3, r, x);
                ++changes;
            }
        }
        t_hand_rep = std::min(t_hand_rep, seconds_since(t0));
        if (changes == 0) std::printf("no changes\n");
    }
    dsa_drop_vars_after(s, 2, 0);
    dsa_mirror_load(s);
    // What making a new variable with its fill of missing values costs.
    double t_create = 1e30;
    for (int k = 0; k < 3; ++k) {
        auto t0 = std::chrono::steady_clock::now();
        dsa_add_var(s, ST_DOUBLE, "h", "%9.0g");
        t_create = std::min(t_create, seconds_since(t0));
        dsa_drop_vars_after(s, 2, 0);
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);

    set_processors(1);
    const double g1 = best_of("generate double z = x*2 + y/3", s, 2);
    const double r1 = best_of("replace x = x + 1", s, 0);
    set_processors(8);
    const double g8 = best_of("generate double z = x*2 + y/3", s, 2);
    const double r8 = best_of("replace x = x + 1", s, 0);

    std::printf("generate double z = x*2 + y/3 over %lld observations\n", static_cast<long long>(N));
    std::printf("  hand-written loop     %8.3f s\n", t_hand_gen);
    std::printf("  processors 1          %8.3f s   ratio to hand loop %.2f\n", g1, g1 / t_hand_gen);
    std::printf("  processors 8          %8.3f s   speed-up over 1 %.2f\n", g8, g1 / g8);
    // generate makes its variable without this fill when it writes every cell.
    std::printf("  a new variable filled with missing values %6.3f s\n", t_create);
    std::printf("replace x = x + 1\n");
    std::printf("  hand-written loop     %8.3f s\n", t_hand_rep);
    std::printf("  processors 1          %8.3f s   ratio to hand loop %.2f\n", r1, r1 / t_hand_rep);
    std::printf("  processors 8          %8.3f s   speed-up over 1 %.2f\n", r8, r1 / r8);
    dsa_destroy(s);
    return 0;
}
