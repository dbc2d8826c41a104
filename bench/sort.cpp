// Benchmark of the dataset sort over 10,000,000 observations: by one
// double, by (int, double) and by a str10, with processors 1 and 8, each
// against std::sort of the same keys paired with their observation numbers
// in the same run; and the sort of data already in order (one pass).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/sort/sort_engine.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

// Fills one store with repeatable pseudo-random rows, then times the dataset sort on them beside a
// serial std::sort of extracted keys. For each key, main fills the store, takes the reference
// once, then refills and sorts at each processors setting, and finally sorts the ordered result
// again. The helpers share the store pointer and the variable positions below, so the store must
// be set up before any of them runs.
constexpr int64_t N = 10000000;

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

dsa_store *s = nullptr;
// Positions count from 1 and must follow the order of the dsa_add_var calls in main.
int V_D = 1, V_I = 2, V_S = 3;

// The same pseudo-random contents before every timing.
void fill()
{
    // A fixed nonzero seed makes each call write identical rows; with zero, the xor and shift
    // steps would yield zero forever.
    uint64_t x = 88172645463325252ull;
    char text[11];
    for (int64_t o = 1; o <= N; ++o) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const uint64_t r = static_cast<uint64_t>(o);
        // The top 53 bits scaled by 2^-53 give a double in [0, 1) without rounding.
        dsa_put_double(s, V_D, r, static_cast<double>(x >> 11) * 0x1p-53);
        // Only 1,000 distinct values, about 10,000 observations each, so in the (int, double) sort
        // the double decides many comparisons.
        dsa_put_int(s, V_I, r, static_cast<int16_t>((x >> 3) % 1000));
        // Letter k comes from x shifted right by 5k, at most 45, which still leaves 19 bits; a
        // remainder of 3 gives 'd'.
        for (int k = 0; k < 10; ++k) text[k] = static_cast<char>('a' + ((x >> (k * 5)) % 26));
        text[10] = '\0';
        dsa_put_str(s, V_S, r, text);
    }
}

// Hands the sort its keys through syntax_global, as positions in order of priority, over
// observations 1 to N. Needs syntax_ctx_ensure to have run. A nonzero return code is printed, and
// the time is returned all the same.
double time_sort(std::vector<int> vars)
{
    syntax_global.var_count = static_cast<int32_t>(vars.size());
    for (size_t i = 0; i < vars.size(); ++i) syntax_global.varlist[i] = vars[i];
    syntax_global.first = 1;
    syntax_global.last = N;
    auto t0 = std::chrono::steady_clock::now();
    int rc = sort_dataset(0, 0);
    double t = seconds_since(t0);
    if (rc) std::printf("sort: r(%d)\n", rc);
    return t;
}

// std::sort of the keys with their observation numbers, serial.
double reference(int which)
{
    auto t0 = std::chrono::steady_clock::now();
    if (which == 0) {
        std::vector<std::pair<double, int64_t>> a(N);
        for (int64_t o = 1; o <= N; ++o) a[o - 1] = {dsa_get_double(s, V_D, static_cast<uint64_t>(o)), o};
        // The clock restarts here so that copying the keys out of the store is not counted.
        t0 = std::chrono::steady_clock::now();
        std::sort(a.begin(), a.end());
    } else if (which == 1) {
        struct k2 {
            int16_t i;
            double d;
            int64_t o;
            // Ties fall back to the observation number, so equal keys keep their order in the
            // data.
            bool operator<(const k2 &b) const { return i != b.i ? i < b.i : (d != b.d ? d < b.d : o < b.o); }
        };
        std::vector<k2> a(N);
        for (int64_t o = 1; o <= N; ++o)
            a[o - 1] = {dsa_get_int(s, V_I, static_cast<uint64_t>(o)), dsa_get_double(s, V_D, static_cast<uint64_t>(o)), o};
        t0 = std::chrono::steady_clock::now();
        std::sort(a.begin(), a.end());
    } else {
        struct ks {
            // Ten bytes with no room for a terminator, hence the length limit in the strncmp
            // below.
            std::array<char, 10> t;
            int64_t o;
        };
        std::vector<ks> a(N);
        for (int64_t o = 1; o <= N; ++o) {
            a[o - 1].o = o;
            std::memcpy(a[o - 1].t.data(), dsa_cell(V_S, static_cast<uint64_t>(o)), 10);
        }
        t0 = std::chrono::steady_clock::now();
        std::sort(a.begin(), a.end(), [](const ks &x, const ks &y) {
            int c = std::strncmp(x.t.data(), y.t.data(), 10);
            return c != 0 ? c < 0 : x.o < y.o;
        });
    }
    return seconds_since(t0);
}

}  // namespace

int main()
{
    if (dsa_system_init()) return 1;
    s = dsa_create(1, 0);
    if (!s || dsa_start(s)) return 1;
    if (dsa_add_var(s, ST_DOUBLE, "d", "%10.0g") || dsa_add_var(s, ST_INT, "i", "%8.0g") ||
        dsa_add_var(s, 10, "s", "%10s"))
        return 1;
    if (dsa_add_obs(s, N, 1)) return 1;
    if (syntax_ctx_ensure(&syntax_global)) return 1;
    sort_parallel_allowed = 1;

    struct job {
        const char *name;
        std::vector<int> vars;
        int ref;
    } jobs[] = {{"double", {V_D}, 0}, {"(int, double)", {V_I, V_D}, 1}, {"str10", {V_S}, 2}};
    std::printf("sort of %lld observations (record %llu bytes)\n", static_cast<long long>(N),
                static_cast<unsigned long long>(s->lrec));
    for (const job &j : jobs) {
        fill();
        // Reads the store without reordering it. This one serial time is the divisor for both
        // processors settings.
        double ref = reference(j.ref);
        for (int32_t procs : {1, 8}) {
            // The previous sort left the rows in order, so they are scrambled again before the
            // clock starts.
            fill();
            par_set_processors(procs);
            double t = time_sort(j.vars);
            std::printf("  by %-14s processors %d: %7.3f s   std::sort %7.3f s   ratio %5.2f\n", j.name, procs, t, ref,
                        t / ref);
        }
        // No refill here: the rows are still ordered by these keys from the last timed sort.
        par_set_processors(1);
        double again = time_sort(j.vars);
        std::printf("  by %-14s already sorted: %7.3f s\n", j.name, again);
    }
    return 0;
}
