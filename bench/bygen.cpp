// Benchmark of generate under the by prefix over 10,000,000 observations in
// 100 groups, through the command dispatcher, with processors 1 and 8:
//   1. "bysort g: generate double m = sum(x)" (the first run sorts the
//      data, later runs find them sorted) against the plain
//      "generate double m = sum(x)" on a dataset of two variables;
//   2. on a dataset of 20 numeric and 2 string variables sorted by g, ten
//      "by g: generate double mK = sum(x)" making ten new variables against
//      the same ten plain generates. Target: at most 1.5 times the plain
//      commands.
// Prints seconds, observations per second and the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/flow/prefix_cmds.h"

namespace {

constexpr int64_t N = 10000000;
constexpr int GROUPS = 100;
constexpr int COMMANDS = 10;

void report(const char *what, int processors, double t)
{
    if (t < 0) return;
    std::printf("%-44s processors %d: %7.3f s  %12.0f obs/s\n", what, processors, t, N / t);
}

// The two-variable dataset of part 1, groups interleaved so that the first
// bysort has to sort.
void two_variables()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return;
    dsa_add_var(s, ST_LONG, "g", "%12.0g");
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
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
}

// Part 2: g (long, 100 sorted groups), x and 18 more numeric variables of
// every type, and a str8 and a str20 variable; null on failure.
dsa_store *wide_dataset()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return nullptr;
    dsa_add_var(s, ST_LONG, "g", "%12.0g");
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    const storage_type more[] = {ST_DOUBLE, ST_FLOAT, ST_LONG, ST_INT, ST_BYTE, ST_DOUBLE};
    for (int k = 0; k < 18; ++k) {
        const std::string name = "v" + std::to_string(k + 1);
        dsa_add_var(s, more[k % 6], name.c_str(), "%9.0g");
    }
    dsa_add_var(s, static_cast<storage_type>(8), "s1", "%8s");
    dsa_add_var(s, static_cast<storage_type>(20), "s2", "%20s");
    for (int64_t o = 1; o <= N; ++o) {
        const uint64_t r = static_cast<uint64_t>(o);
        dsa_put_long(s, 1, r, static_cast<int32_t>((o - 1) * GROUPS / N));
        dsa_put_double(s, 2, r, static_cast<double>(o % 1000) * 0.5);
        for (int k = 0; k < 18; ++k) dsa_put_number(s, 3 + k, r, more[k % 6], static_cast<double>((o + k) % 100));
        dsa_put_str(s, 21, r, o % 2 ? "abcdefgh" : "xyz");
        dsa_put_str(s, 22, r, "a string of twenty c");
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    // The data are in order already: sort only records the sort list.
    if (timed("sort g") < 0) {
        dsa_destroy(s);
        return nullptr;
    }
    return s;
}

// Seconds of ten commands in a row, each making its own variable mK;
// negative on failure.
double series(dsa_store *s, const std::string &prefix)
{
    double total = 0;
    for (int k = 1; k <= COMMANDS; ++k) {
        const double t = timed(prefix + "generate double m" + std::to_string(k) + " = sum(x)");
        if (t < 0) return t;
        total += t;
        interp.committed_vars = static_cast<int32_t>(s->K);
    }
    return total;
}

// The ten commands on a dataset made afresh for each run, so that every run
// starts from the same record layout and pays for the same widenings of
// the records (*fresh), and again after their variables were dropped, when
// the records have room for them (*roomy). Best of two runs; false on
// failure.
bool ten_commands(const std::string &prefix, double *fresh, double *roomy)
{
    *fresh = *roomy = 1e30;
    for (int run = 0; run < 2; ++run) {
        dsa_store *s = wide_dataset();
        if (!s) return false;
        const uint32_t keep = s->K;
        const double a = series(s, prefix);
        dsa_drop_vars_after(s, keep, 0);
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(keep);
        const double b = a < 0 ? a : series(s, prefix);
        dsa_destroy(s);
        if (a < 0 || b < 0) return false;
        *fresh = std::min(*fresh, a);
        *roomy = std::min(*roomy, b);
    }
    return true;
}

void ten_new_variables()
{
    std::printf("ten new variables over %lld observations, 22 variables, %d sorted groups\n",
                static_cast<long long>(N), GROUPS);
    for (int p : {1, 8}) {
        set_processors(p);
        double by, by_roomy, plain, plain_roomy;
        if (!ten_commands("by g: ", &by, &by_roomy) || !ten_commands("", &plain, &plain_roomy)) continue;
        std::printf("  processors %d, new records: by g: %7.3f s, plain %7.3f s, ratio %.2f (target 1.5)\n", p,
                    by, plain, by / plain);
        std::printf("  processors %d, roomy records: by g: %7.3f s, plain %7.3f s, ratio %.2f (target 1.5)\n", p,
                    by_roomy, plain_roomy, by_roomy / plain_roomy);
    }
}

}  // namespace

int main()
{
    two_variables();
    ten_new_variables();
    return 0;
}
