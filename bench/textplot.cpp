// Benchmark of the character scatter plot: "plot y x" over 10,000,000
// observations of uniform y and x, one thread, through the command
// dispatcher (output quiet). Target: under 2 seconds.
#include <cstdio>

#include "bench/bench_util.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"

int main()
{
    areas_register();
    constexpr int64_t N = 10000000;
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    dsa_add_var(s, ST_DOUBLE, "y", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    bench_uniform u;
    for (int64_t o = 1; o <= N; ++o) {
        dsa_put_double(s, 1, static_cast<uint64_t>(o), u());
        dsa_put_double(s, 2, static_cast<uint64_t>(o), u());
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    set_processors(1);
    const double t = best_of("plot y x", s, 0);
    if (t < 0) return 1;
    std::printf("plot y x over %lld observations: %7.3f s (target under 2 s)\n", static_cast<long long>(N), t);
    const double t2 = best_of("plot y x if y > 0, encode", s, 0);
    if (t2 < 0) return 1;
    std::printf("plot y x if y > 0, encode:          %7.3f s\n", t2);
    dsa_destroy(s);
    return 0;
}
