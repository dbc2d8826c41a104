// Benchmark of the Kavu matrix utilities, each against a hand loop in the
// same run:
//   sum(), quadsum(), colsum() of a 10,000,000 x 1 matrix against plain and
//     compensated loops over a double array;
//   order() of 1,000,000 rows on two keys against std::sort with the same
//     comparator (and the pre-shuffle's share);
//   select() of every other row of a 10,000,000 x 4 matrix against a copy
//     loop.
// An argument sets another element count.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/data/sort/sort_engine.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Row count of the sum and select() cases; order() sorts N / 10 rows. main() settles it before
// sizing anything from it.
int64_t N = 10000000;

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1) N = std::atoll(argv[1]);
    // atoll gives 0 for text that is not a number, so such an argument runs 1000 rows. The floor
    // also leaves order() at least 100 rows.
    if (N < 1000) N = 1000;
    dsa_store *store = bench_store_start(N);
    if (!store || !kv_stack_init()) return 1;
    bench_uniform u;

    // Sums.
    KavuValue *x = kv_new_named("x", KV_REAL, static_cast<uint64_t>(N), 1);
    for (int64_t k = 0; k < N; ++k) kv_real(x)[k] = u() * 1e3 - 500;
    const double *xd = kv_real(x);
    // Writing each result to a volatile keeps the compiler from dropping a hand loop whose sum
    // nobody reads.
    volatile double sink = 0;
    const double hand_sum = best_time(3, [&] {
        double s = 0;
        // A value at or above the bound adds 0, and so does a NaN, for which the comparison is
        // false.
        for (int64_t k = 0; k < N; ++k) s += xd[k] < 8.98846567431158e307 ? xd[k] : 0;
        sink = s;
    });
    const double hand_quad = best_time(3, [&] {
        double s = 0, e = 0;
        for (int64_t k = 0; k < N; ++k) {
            const double v = xd[k];
            if (!(v < 8.98846567431158e307)) continue;
            const double t = s + v;
            uint64_t bs, bv;
            std::memcpy(&bs, &s, 8);
            std::memcpy(&bv, &v, 8);
            // Recovers what rounding lost in t, subtracting t from the operand with the larger
            // exponent field. With s = 1 and v = 1e-17, t is 1 and (s - t) + v puts 1e-17 into e.
            // The order of operations matters: reassociating it would cancel the correction to
            // zero.
            e += ((bs >> 52) & 0x7ff) < ((bv >> 52) & 0x7ff) ? (v - t) + s : (s - t) + v;
            s = t;
        }
        sink = s + e;
    });
    print_ratio("sum(x), 1e7 x 1", best_time(3, [] { kavu_bench_statement("r = sum(x)"); }), hand_sum, "hand loop");
    print_ratio("colsum(x), 1e7 x 1", best_time(3, [] { kavu_bench_statement("r = colsum(x)"); }), hand_sum, "hand loop");
    print_ratio("quadsum(x), 1e7 x 1", best_time(3, [] { kavu_bench_statement("r = quadsum(x)"); }), hand_quad,
                "compensated hand loop");

    // The same sums over a dataset view of a double variable.
    if (dsa_add_var(store, ST_DOUBLE, "bx", "%9.0g") == 0) {
        for (int64_t k = 0; k < N; ++k) dsa_put_double(store, 1, static_cast<uint64_t>(k + 1), xd[k]);
        KavuValue *v = kv_new_view(KV_REAL, 1, static_cast<uint64_t>(N), 1);
        uint64_t *e = static_cast<uint64_t *>(v->data);
        // The view's data lists its variable numbers, then its first observation: variable 1, from
        // observation 1.
        e[0] = 1, e[1] = 1;
        // kv_new_view takes no name, so the name, level and reference count are set by hand before
        // statements refer to xv.
        kv_set_name(v, "xv");
        v->level = -1;
        v->refcount = 1;
        print_ratio("sum(xv), view of 1e7", best_time(3, [] { kavu_bench_statement("r = sum(xv)"); }), hand_sum,
                    "hand loop over doubles");
        print_ratio("quadsum(xv), view of 1e7", best_time(3, [] { kavu_bench_statement("r = quadsum(xv)"); }),
                    hand_quad, "compensated hand loop");
    }

    // order() on two keys.
    const int64_t R = N / 10;
    KavuValue *k = kv_new_named("k", KV_REAL, static_cast<uint64_t>(R), 2);
    for (int64_t i = 0; i < R; ++i) {
        // Truncation makes many first keys tie, so the second key is really compared: draws 0.374
        // and 0.379 both give 37. Rows are stored one after another, two doubles each.
        kv_real(k)[2 * i] = static_cast<double>(static_cast<int64_t>(u() * 100));
        kv_real(k)[2 * i + 1] = u();
    }
    const double *kd = kv_real(k);
    std::vector<double> perm(static_cast<size_t>(R));
    // Takes zero-based row numbers held as doubles. Key 1 ascends and key 2 descends, as (1, -2)
    // asks: of rows (3, 0.2) and (3, 0.9) the second comes first.
    auto less = [kd](double a, double b) {
        const int64_t i = static_cast<int64_t>(a), j = static_cast<int64_t>(b);
        if (kd[2 * i] != kd[2 * j]) return kd[2 * i] < kd[2 * j];
        return kd[2 * i + 1] > kd[2 * j + 1];
    };
    const double hand_sort = best_time(3, [&] {
        // Refilled in every run; otherwise later runs would sort an already sorted array and the
        // best time would be theirs.
        std::iota(perm.begin(), perm.end(), 0.0);
        std::sort(perm.begin(), perm.end(), less);
    });
    // This time includes refilling perm, as the hand sort's does.
    const double shuffle = best_time(3, [&] {
        std::iota(perm.begin(), perm.end(), 0.0);
        double *p = perm.data();
        sort_shuffle(0, R - 1, R, [p](int64_t a, int64_t b) { std::swap(p[a], p[b]); });
    });
    const double kavu_order = best_time(3, [] { kavu_bench_statement("o = order(k, (1, -2))"); });
    print_ratio("order(k, (1, -2)), 1e6 x 2", kavu_order, hand_sort, "std::sort");
    std::printf("  the pre-shuffle: %.3f s (%.0f%% of order())\n", shuffle, 100 * shuffle / kavu_order);

    // select() of every other row.
    KavuValue *m = kv_new_named("m", KV_REAL, static_cast<uint64_t>(N), 4);
    KavuValue *sel = kv_new_named("sel", KV_REAL, static_cast<uint64_t>(N), 1);
    for (int64_t i = 0; i < 4 * N; ++i) kv_real(m)[i] = static_cast<double>(i);
    // Even zero-based rows get 1 and odd rows 0.
    for (int64_t i = 0; i < N; ++i) kv_real(sel)[i] = i % 2 == 0;
    const double *md = kv_real(m), *sd = kv_real(sel);
    // Odd N keeps (N + 1) / 2 rows, or 2 * N + 2 doubles, so the spare 4 cover it: N = 1001 needs
    // 2004 of 2006.
    std::vector<double> out(static_cast<size_t>(2 * N + 4));
    const double hand_copy = best_time(3, [&] {
        int64_t at = 0;
        for (int64_t i = 0; i < N; ++i)
            if (sd[i] != 0) {
                std::memcpy(out.data() + at, md + 4 * i, 4 * sizeof(double));
                at += 4;
            }
    });
    print_ratio("select(m, sel), every other row of 1e7 x 4", best_time(3, [] { kavu_bench_statement("s = select(m, sel)"); }),
                hand_copy, "hand copy loop");
    (void)sink;
    return 0;
}
