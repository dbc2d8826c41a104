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

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void set_processors(int n)
{
    ksettings.processors = n;
    par_set_processors(n);
}

// Runs one command line quietly; its time in seconds, negative on failure.
double timed(const char *line)
{
    interp.quiet_level = 5;
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = cmd_exec_builtin_string(line);
    const double t = seconds_since(t0);
    interp.quiet_level = 0;
    if (rc) {
        std::printf("%s: r(%d)\n", line, rc);
        return -1;
    }
    return t;
}

// Best of three runs; the new variable is dropped after each.
double best_of(const char *line, dsa_store *s, uint32_t keep)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double t = timed(line);
        if (t < 0) return t;
        best = std::min(best, t);
        dsa_drop_vars_after(s, keep, 0);
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(s->K);
    }
    return best;
}

void report(const char *what, int processors, double t)
{
    if (t < 0) return;
    std::printf("%-44s processors %d: %7.3f s  %12.0f obs/s\n", what, processors, t, N / t);
}

}  // namespace

int main()
{
    if (mac_capacity_ensure()) return 1;
    std::vector<char> line(mac_line_capacity());
    interp.cmdline = line.data();
    interp.line_cap = mac_line_capacity();
    if (dsa_system_init()) return 1;
    strval_pools_start(8);
    dsa_store *s = dsa_create(1, 0);
    if (!s || dsa_start(s)) return 1;
    if (dsa_add_obs(s, N, 1)) return 1;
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
