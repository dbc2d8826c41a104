// Benchmark of generate under the by prefix over 10,000,000 observations in
// 100 groups: "bysort g: generate double m = sum(x)" (the first run sorts
// the data, later runs find them sorted) against the plain
// "generate double m = sum(x)", each with processors 1 and 8, through the
// command dispatcher. Prints seconds and observations per second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "kernel/data/dsa_cell.h"
#include "bench/bench_util.h"
#include "kernel/data/dsa_store.h"
#include "kernel/data/dsa_vars.h"
#include "kernel/expr/strval.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/kernel_startup.h"
#include "kernel/interp/macro_store.h"
#include "kernel/interp/parallel.h"
#include "kernel/interp/prefix_cmds.h"

namespace {

constexpr int64_t N = 10000000;
constexpr int GROUPS = 100;

void report(const char *what, int processors, double t)
{
    if (t < 0) return;
    std::printf("%-44s processors %d: %7.3f s  %12.0f obs/s\n", what, processors, t, N / t);
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    dsa_add_var(s, ST_LONG, "g", "%12.0g");
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    // Groups interleaved, so that the first bysort has to sort.
    for (int64_t o = 1; o <= N; ++o) {
        dsa_put_long(s, 1, static_cast<uint64_t>(o), static_cast<int32_t>((o * 7919) % GROUPS));
        dsa_put_double(s, 2, static_cast<uint64_t>(o), static_cast<double>(o % 1000) * 0.5);
    }
    dsa_mirror_load(s);
    const uint32_t keep = s->K;
    interp.committed_vars = static_cast<int32_t>(keep);

    set_processors(8);
    const double t_sort = timed("bysort g: generate double m = sum(x)");
    report("bysort g: generate (sorting first)", 8, t_sort);
    dsa_drop_vars_after(s, keep, 0);
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(keep);

    for (int p : {1, 8}) {
        set_processors(p);
        report("bysort g: generate double m = sum(x)", p, best_of("bysort g: generate double m = sum(x)", s, keep));
        report("generate double m = sum(x)", p, best_of("generate double m = sum(x)", s, keep));
    }
    dsa_destroy(s);
    return 0;
}
