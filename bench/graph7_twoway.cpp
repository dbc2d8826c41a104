// Benchmark of the version-7 twoway plot: "graph7 y x, connect(s)
// bands(200)" (symbol O) over 1,000,000 observations against the same
// points drawn by gdi scatter and scatterline through a serset in the same
// run (serset creation included), both rendered by the screen device as a
// session with graphics on draws them; one thread. Target: at most 3 times
// the gdi drawing.
#include <cstdio>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/files/temp_names.h"

int main()
{
    constexpr int64_t N = 1000000;
    if (temp_dir_make()) return 1;
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    dsa_add_var(s, ST_DOUBLE, "y", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    bench_uniform u;
    for (int64_t o = 1; o <= N; ++o) {
        const double x = u();
        dsa_put_double(s, 2, static_cast<uint64_t>(o), x);
        dsa_put_double(s, 1, static_cast<uint64_t>(o), x + u());
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    set_processors(1);
    const double ours = best_of("graph7 y x, connect(s) bands(200)", s, static_cast<uint32_t>(s->K));
    if (ours < 0) return 1;
    const double base = best_time(3, [] {
        serset_drop_all();
        timed("serset create y x");
        timed("gdi init 6 4 255 255 255");
        timed("gdi symbol = circle");
        timed("gdi scatter 0 1 2");
        timed("gdi scatterline 0 1 2");
        timed("gdi end");
    });
    print_ratio("graph7 y x, connect(s) 1M obs", ours, base, "gdi scatter+line");
    std::printf("target: ratio at most 3\n");
    dsa_destroy(s);
    return 0;
}
