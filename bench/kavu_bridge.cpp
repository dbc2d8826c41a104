// Benchmark of Kavu's dataset bridge:
//   kr_data(., (1..10)) and kr_store(., (1..10), X) of N x 10 doubles against
//     hand loops over the store's columns in the same run (N = 10,000,000
//     unless an argument gives another count);
//   the name-list copy kr_data(., "L.x1 x1 x2") with processors 8 against 1;
//   a Kavu loop of _kr_data() over 1,000,000 cells against summarize of the
//     same column (the ratio is reported).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"

namespace {

int64_t N = 10000000;
constexpr int K = 10;

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1) N = std::atoll(argv[1]);
    if (N < 1000) N = 1000;
    dsa_store *s = bench_store_start(N);
    if (!s || !kv_stack_init()) return 1;
    for (int v = 1; v <= K; ++v) {
        const std::string line = "generate double x" + std::to_string(v) + " = _n * " + std::to_string(v);
        if (timed(line) < 0) return 1;
    }
    interp.committed_vars = static_cast<int32_t>(s->K);
    timed("char _dta[_TStvar] x1");
    timed("sort x1");
    set_processors(1);

    // Blocks of ten variables out of the store and back.
    const double ours_read = best_time(3, [] { kavu_bench_statement("X = kr_data(., (1..10))"); });
    std::vector<double> out(static_cast<size_t>(N) * K), col(static_cast<size_t>(N));
    const double hand_read = best_time(3, [&] {
        for (int v = 1; v <= K; ++v) {
            dsa_read_numbers(s, v, 1, N, col.data());
            for (int64_t o = 0; o < N; ++o) out[static_cast<size_t>(o) * K + (v - 1)] = col[static_cast<size_t>(o)];
        }
    });
    print_ratio("kr_data, N x 10 doubles", ours_read, hand_read, "hand loop (columns)");
    const double ours_store = best_time(3, [] { kavu_bench_statement("kr_store(., (1..10), X)"); });
    const double hand_store = best_time(3, [&] {
        for (int v = 1; v <= K; ++v)
            for (int64_t o = 1; o <= N; ++o)
                dsa_put_double(s, v, static_cast<uint64_t>(o), out[static_cast<size_t>(o - 1) * K + (v - 1)]);
    });
    print_ratio("kr_store, N x 10 doubles", ours_store, hand_store, "hand loop (columns)");
    kavu_bench_statement("X = 0");

    // The name-list form with a lag, on 8 threads against 1.
    set_processors(1);
    const double one = best_time(3, [] { kavu_bench_statement("Y = kr_data(., \"L.x1 x1 x2\")"); });
    set_processors(8);
    const double eight = best_time(3, [] { kavu_bench_statement("Y = kr_data(., \"L.x1 x1 x2\")"); });
    print_ratio("kr_data name list, processors 8", eight, one, "processors 1");
    std::printf("speed-up with 8 processors: %.2f\n", one / eight);
    set_processors(1);
    kavu_bench_statement("Y = 0");

    // A Kavu loop over single cells against summarize of the column.
    const int64_t cells = N < 1000000 ? N : 1000000;
    const std::string loop = "for (i = 1; i <= " + std::to_string(cells) + "; i++) s = s + _kr_data(i, 1)";
    const double kavu_loop = best_time(3, [&] {
        kavu_bench_statement("s = 0");
        kavu_bench_statement(loop);
    });
    const double summ = best_of("summarize x1 in 1/" + std::to_string(cells), s, 0);
    print_ratio("_kr_data loop over cells", kavu_loop, summ, "summarize");
    return 0;
}
