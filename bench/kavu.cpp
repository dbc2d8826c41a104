// Benchmark of the Kavu compiler and virtual machine:
//   for (i = 1; i <= 1e7; i++) s = s + i     against a hand-written C++ loop
//     and against the command-language loop (forvalues with scalar, 1e6
//     iterations, scaled to 1e7);
//   z = x :+ y and z = x :* 2 on 10,000,000-element globals made through the
//     runtime, against a hand loop, with processors 1 and 8;
//   compiling 100,000 statement lines without running them (lines a second).
// An argument sets another element count for the colon operators.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

int64_t N = 10000000;

double run_statement(const std::string &line)
{
    kvc_ctl = kvc_lex_control();
    kv_stmt_level = 1;
    interp.quiet_level = 5;
    const auto t0 = std::chrono::steady_clock::now();
    int rc = 1;
    if (kvc_compile(line, 1) == KVC_CREATED) rc = kv_run_statement();
    const double t = seconds_since(t0);
    interp.quiet_level = 0;
    kv_stmt_level = 0;
    if (rc) {
        std::printf("%s: r(%d)\n", line.c_str(), rc);
        return -1;
    }
    return t;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1) N = std::atoll(argv[1]);
    if (N < 1000) N = 1000;
    if (!bench_store_start(1) || !kv_stack_init()) return 1;

    // The scalar loop.
    run_statement("s = 0");
    const double kavu_loop = best_time(3, [] { run_statement("for (i = 1; i <= 1e7; i++) s = s + i"); });
    volatile double sink = 0;
    const double cpp_loop = best_time(3, [&] {
        double s = 0;
        for (double i = 1; i <= 1e7; i++) s = s + i;
        sink = s;
    });
    print_ratio("kavu for loop, 1e7 iterations", kavu_loop, cpp_loop, "C++ loop");
    timed("scalar s = 0");
    {
        FILE *f = std::fopen("/tmp/bench_kavu_loop.do", "w");
        if (f) {
            std::fputs("forvalues i = 1/1000000 {\n    scalar s = s + `i'\n}\n", f);
            std::fclose(f);
        }
    }
    const double lang_loop = timed("run /tmp/bench_kavu_loop.do");
    std::remove("/tmp/bench_kavu_loop.do");
    if (lang_loop > 0) print_ratio("kavu for loop, 1e7 iterations", kavu_loop, lang_loop * 10, "forvalues, scaled");

    // The colon operators.
    KavuValue *x = kv_new_named("x", KV_REAL, 1, static_cast<uint64_t>(N));
    KavuValue *y = kv_new_named("y", KV_REAL, 1, static_cast<uint64_t>(N));
    bench_uniform u;
    for (int64_t k = 0; k < N; ++k) {
        kv_real(x)[k] = u();
        kv_real(y)[k] = u();
    }
    std::vector<double> out(static_cast<size_t>(N));
    const double *xd = kv_real(x), *yd = kv_real(y);
    const double hand_add = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) out[k] = xd[k] + yd[k];
    });
    const double hand_mul = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) out[k] = xd[k] * 2;
    });
    double add1 = 0, mul1 = 0;
    for (int p : {1, 8}) {
        set_processors(p);
        run_statement("z = x :+ y");
        const double add = best_time(3, [] { run_statement("z = x :+ y"); });
        const double mul = best_time(3, [] { run_statement("z = x :* 2"); });
        char what[80];
        std::snprintf(what, sizeof what, "z = x :+ y, processors %d", p);
        print_ratio(what, add, hand_add, "hand loop");
        std::snprintf(what, sizeof what, "z = x :* 2, processors %d", p);
        print_ratio(what, mul, hand_mul, "hand loop");
        if (p == 1) {
            add1 = add;
            mul1 = mul;
        } else {
            std::printf("speed-up with 8 processors: :+ %.2f, :* %.2f\n", add1 / add, mul1 / mul);
        }
    }
    set_processors(1);

    // Compiling without running.
    const int lines = 100000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < lines; ++k) {
        kvc_ctl = kvc_lex_control();
        kvc_compile("z = (x :+ y) :* 2 + " + std::to_string(k), 1);
    }
    const double compile = seconds_since(t0);
    std::printf("compiling %d lines: %.3f s, %.0f lines a second\n", lines, compile, lines / compile);
    (void)sink;
    return 0;
}
