// Benchmark of Kavu's cross products and panel sums:
//   cross(X, X) and quadcross(X, X) with X 10,000,000 x 10 (10% of the rows
//     holding a missing value), as an array and as a dataset view, with
//     processors 1 against a hand accumulation of the lower triangle over
//     double arrays (skipping the same rows), processors 8 against 1, and
//     the command language's matrix accum on the same variables;
//   the wide path (300 columns, 100,000 rows) against the narrow one, per
//     product term, and 8 processors against 1;
//   crossdev(X, 0, m, X, 0, m) against cross(X, X);
//   panelsum over 100,000 panels of 100 rows, processors 8 against 1.
// An argument sets another row count for the narrow data.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

constexpr int K = 10;

KavuValue *named(const char *name, int64_t r, int64_t c)
{
    return kv_new_named(name, KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
}

void both_processors(const char *what, const std::string &line, double *serial)
{
    set_processors(1);
    const double t1 = best_time(3, [&] { kavu_bench_statement(line); });
    set_processors(8);
    const double t8 = best_time(3, [&] { kavu_bench_statement(line); });
    set_processors(1);
    std::printf("%-40s processors 1 %8.3f s, 8 %8.3f s, speed-up %5.2f\n", what, t1, t8, t1 / t8);
    if (serial) *serial = t1;
}

}  // namespace

int main(int argc, char **argv)
{
    int64_t N = 10000000;
    if (argc > 1) N = std::atoll(argv[1]);
    if (N < 1000) N = 1000;
    dsa_store *s = bench_store_start(N);
    if (!s || !kv_stack_init()) return 1;
    set_processors(1);
    for (int j = 0; j < K; ++j)
        timed("generate double x" + std::to_string(j) + " = mod(_n * " + std::to_string(2 * j + 3) + ", 101) / 9 - 5");
    timed("replace x3 = . if mod(_n, 10) == 0");

    // The same data as a Kavu array and as a view of all observations.
    KavuValue *X = named("X", N, K);
    double *x = kv_real(X);
    for (int64_t o = 0; o < N; ++o)
        for (int j = 0; j < K; ++j) {
            double v;
            std::memcpy(&v, dsa_cell_at(s, j + 1, static_cast<uint64_t>(o + 1)), sizeof v);
            x[o * K + j] = v;
        }
    KavuValue *V = kv_new_view(KV_REAL, 1, static_cast<uint64_t>(N), K);
    uint64_t *e = static_cast<uint64_t *>(V->data);
    for (int j = 0; j < K; ++j) e[j] = static_cast<uint64_t>(j + 1);
    e[K] = 1;
    kv_set_name(V, "XV");
    V->level = -1;
    V->refcount = 1;

    // The hand accumulation: lower triangle of the rows without a missing
    // value, over the double array.
    std::vector<double> acc(K * K);
    const double hand = best_time(3, [&] {
        std::fill(acc.begin(), acc.end(), 0.0);
        for (int64_t o = 0; o < N; ++o) {
            const double *r = x + o * K;
            bool ok = true;
            for (int j = 0; j < K; ++j) ok = ok && r[j] < MATH_MISSING;
            if (!ok) continue;
            for (int a = 0; a < K; ++a)
                for (int b = 0; b <= a; ++b) acc[a * K + b] += r[a] * r[b];
        }
    });
    double t = 0;
    both_processors("cross(X, X), array", "C = cross(X, X)", &t);
    print_ratio("cross(X, X), array, processors 1", t, hand, "hand lower triangle");
    const double c_array = t;
    both_processors("quadcross(X, X), array", "C = quadcross(X, X)", &t);
    print_ratio("quadcross(X, X), array, proc. 1", t, hand, "hand lower triangle");
    both_processors("cross(XV, XV), view", "C = cross(XV, XV)", &t);
    print_ratio("cross(XV, XV), view, processors 1", t, hand, "hand lower triangle");
    both_processors("quadcross(XV, XV), view", "C = quadcross(XV, XV)", &t);
    print_ratio("quadcross(XV, XV), view, proc. 1", t, hand, "hand lower triangle");
    std::string vars;
    for (int j = 0; j < K; ++j) vars += " x" + std::to_string(j);
    const double accum = best_of("matrix accum A =" + vars + ", noconstant", s, 0);
    if (accum > 0) print_ratio("cross(X, X), array, processors 1", c_array, accum, "matrix accum");

    // crossdev against cross.
    kavu_bench_statement("m = J(1, 10, 0.5)");
    const double dev = best_time(3, [] { kavu_bench_statement("C = crossdev(X, 0, m, X, 0, m)"); });
    print_ratio("crossdev(X, 0, m, X, 0, m)", dev, c_array, "cross(X, X)");

    // Panels of 100 rows.
    const int64_t P = N / 100;
    KavuValue *info = named("info", P, 2);
    for (int64_t p = 0; p < P; ++p) {
        kv_real(info)[2 * p] = static_cast<double>(p * 100 + 1);
        kv_real(info)[2 * p + 1] = static_cast<double>(p * 100 + 100);
    }
    both_processors("panelsum(X, info), 100-row panels", "S = panelsum(X, info)", nullptr);

    // The wide path: 300 columns of 100,000 rows.
    const int64_t wr = 100000, wc = 300;
    KavuValue *W = named("W", wr, wc);
    bench_uniform u;
    for (int64_t k = 0; k < wr * wc; ++k) kv_real(W)[k] = u();
    double wide = 0;
    both_processors("cross(W, W), 100,000 x 300", "C = cross(W, W)", &wide);
    const double per_wide = wide / (static_cast<double>(wr) * wc * (wc + 1) / 2);
    const double per_narrow = c_array / (static_cast<double>(N) * K * (K + 1) / 2);
    std::printf("per product term: wide %.3g s, narrow %.3g s, ratio %.2f\n", per_wide, per_narrow,
                per_wide / per_narrow);
    return 0;
}
