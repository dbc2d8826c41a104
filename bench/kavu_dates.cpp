// Benchmark of the Kavu date built-ins, each against a hand loop in the
// same run:
//   mdy() of three 10,000,000-element rows against a loop over date_mdy;
//   dofc() of 10,000,000 clock values against a loop over time_clock_split;
//   both with processors 1 and 8;
//   date() of 1,000,000 texts against the expression's date() over a str
//     variable holding the same texts (generate).
// An argument sets another element count.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/expr/dates/date_clock.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"

namespace {

int64_t N = 10000000;

KavuValue *global_row(const char *name, int64_t n)
{
    KavuValue *v = kv_new_named(name, KV_REAL, 1, static_cast<uint64_t>(n));
    return v;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1) N = std::atoll(argv[1]);
    if (N < 1000) N = 1000;
    const int64_t T = N / 10;
    dsa_store *store = bench_store_start(T);
    if (!store || !kv_stack_init()) return 1;
    bench_uniform u;
    KavuValue *m = global_row("bm", N), *d = global_row("bd", N), *y = global_row("by", N), *c = global_row("bc", N);
    for (int64_t k = 0; k < N; ++k) {
        kv_real(m)[k] = 1 + static_cast<int>(u() * 12);
        kv_real(d)[k] = 1 + static_cast<int>(u() * 28);
        kv_real(y)[k] = 1900 + static_cast<int>(u() * 200);
        kv_real(c)[k] = (u() - 0.5) * 4e12;
    }
    std::vector<double> out(static_cast<size_t>(N));
    const double *md = kv_real(m), *dd = kv_real(d), *yd = kv_real(y), *cd = kv_real(c);
    const double hand_mdy = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) out[k] = date_mdy(md[k], dd[k], yd[k]);
    });
    const double hand_dofc = best_time(3, [&] {
        clock_parts p;
        for (int64_t k = 0; k < N; ++k) out[k] = time_clock_split(&p, cd[k], 'c') ? 0x1p1023 : p.date;
    });
    kavu_bench_pair({"r = mdy(bm, bd, by)", "mdy(), 1e7", "mdy()", hand_mdy, "loop over date_mdy"},
                    {"r = dofc(bc)", "dofc(), 1e7", "dofc()", hand_dofc, "loop over time_clock_split"}, false);

    // date() of texts: the Kavu string column against generate over a str variable.
    KavuValue *s = kv_new_named("bs", KV_STRING, static_cast<uint64_t>(T), 1);
    static const char *const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    std::string all;
    for (int64_t k = 0; k < T; ++k) {
        char t[32];
        std::snprintf(t, sizeof t, "%d%s%d", 1 + static_cast<int>(u() * 28), months[static_cast<int>(u() * 12)],
                      1900 + static_cast<int>(u() * 200));
        kv_str_set(static_cast<void **>(s->data), k, t, static_cast<int32_t>(std::strlen(t)));
    }
    timed("generate str12 t = \"\"");
    // The str variable holds the same texts, written cell by cell.
    for (int64_t k = 0; k < T; ++k) {
        const void *e = static_cast<void **>(s->data)[k];
        dsa_put_str(store, 1, static_cast<uint64_t>(k + 1), kv_str_bytes(e));
    }
    const double t_kavu = best_time(3, [] { kavu_bench_statement("r = date(bs, \"DMY\")"); });
    const double t_gen = best_of("generate double dd = date(t, \"DMY\")", store, 1);
    print_ratio("date() of 1e6 texts", t_kavu, t_gen, "generate with date()");
    return 0;
}
