// Benchmark of per-observation evaluation: x*2 + y/3 - (z > 0) over
// 10,000,000 observations of doubles, by the evaluator on one thread, by
// the parallel entry point on 2, 4 and 8 threads, and by a hand-written
// loop over the same cells.  Prints times and ratios.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/interp/core/parallel.h"

// Fills three double variables x, y and z of a new store, assembles the postfix program for x*2 +
// y/3 - (z > 0) by hand and times the evaluator on it against a direct loop. The loop runs first,
// because its results in hand are the reference for the byte comparison after each evaluator run.
// The one-thread time t_one then serves as the numerator of the speed-ups for 2, 4 and 8 threads.
int main()
{
    const int64_t N = 10000000;
    if (dsa_system_init()) return 1;
    strval_pools_start(8);
    dsa_store *s = dsa_create(1, 0);
    if (!s || dsa_start(s)) return 1;
    if (dsa_add_obs(s, N, 1)) return 1;
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "y", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "z", "%9.0g");
    // y runs from -500 to 499 and z from -3 to 3, so both signs and both outcomes of z > 0 occur.
    // Observation 4 holds x = 1, y = -496 and z = 1, which gives 2 - 165.33 - 1 = -164.33.
    for (int64_t o = 1; o <= N; ++o) {
        dsa_put_double(s, 1, o, o * 0.25);
        dsa_put_double(s, 2, o, (o % 1000) - 500.0);
        dsa_put_double(s, 3, o, (o % 7) - 3.0);
    }

    std::unique_ptr<compiled_expr> e(new compiled_expr());
    // Clearing must come before the assignments below, since it would wipe them.
    std::memset(e.get(), 0, sizeof(compiled_expr));
    e->owner = e.get();
    e->sum_last = -1;
    e->parallel_safe = 1;
    e->numlits[0] = 2;
    e->numlits[1] = 3;
    e->numlits[2] = 0;
    e->numlit_count = 3;
    // EOP_NVAR is followed by a variable number counted from 1, EOP_PUSH_NUM by an index into
    // numlits counted from 0; the operators take no operand.
    const int32_t prog[] = {EOP_NVAR, 1, EOP_PUSH_NUM, 0, EOP_MUL, EOP_NVAR, 2, EOP_PUSH_NUM, 1, EOP_DIV,
                            EOP_ADD, EOP_NVAR, 3, EOP_PUSH_NUM, 2, EOP_GT, EOP_SUB};
    std::memcpy(e->code, prog, sizeof prog);
    // The index of the last word, not the count: 17 words give 16.
    e->code_last = static_cast<int32_t>(sizeof prog / sizeof prog[0]) - 1;

    std::vector<double> out(N), hand(N);

    // The hand-written loop: the same cells, the same missing-value rules.
    auto t0 = std::chrono::steady_clock::now();
    for (int64_t o = 1; o <= N; ++o) {
        double x = dsa_get_double(s, 1, o), y = dsa_get_double(s, 2, o), z = dsa_get_double(s, 3, o);
        // A value of 2^1023 or more counts as missing and makes the result exactly 2^1023, so that
        // missing results also compare equal byte for byte.
        double a = x >= 0x1p1023 ? 0x1p1023 : x * 2;
        double b = y >= 0x1p1023 ? 0x1p1023 : y / 3;
        double c = (a >= 0x1p1023 || b >= 0x1p1023) ? 0x1p1023 : a + b;
        double d = z > 0 ? 1.0 : 0.0;
        hand[o - 1] = c >= 0x1p1023 ? 0x1p1023 : c - d;
    }
    double t_hand = seconds_since(t0);

    par_set_processors(8);
    t0 = std::chrono::steady_clock::now();
    expr_eval_obs_range(nullptr, e.get(), 1, N, out.data(), 1);
    double t_one = seconds_since(t0);
    bool same = std::memcmp(out.data(), hand.data(), N * sizeof(double)) == 0;

    std::printf("hand-written loop      %8.3f s\n", t_hand);
    std::printf("evaluator, 1 thread    %8.3f s   ratio to hand loop %.2f%s\n", t_one, t_one / t_hand,
                same ? "" : "   (RESULTS DIFFER)");
    for (int threads : {2, 4, 8}) {
        t0 = std::chrono::steady_clock::now();
        expr_eval_obs_range(nullptr, e.get(), 1, N, out.data(), threads);
        double t = seconds_since(t0);
        bool ok = std::memcmp(out.data(), hand.data(), N * sizeof(double)) == 0;
        std::printf("evaluator, %d threads   %8.3f s   speed-up %.2f%s\n", threads, t, t_one / t,
                    ok ? "" : "   (RESULTS DIFFER)");
    }
    return 0;
}
