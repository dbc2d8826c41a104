// Benchmark of Kavu user functions:
//   fib(25) by a recursive Kavu function against the same recursion in C++;
//   compiling 10,000 lines of function definitions (lines a second);
//   the definitions are single-line functions with a typed argument.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_util.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Compiles (and runs, for a statement) one line; false on failure.
bool run_line(const std::string &line)
{
    kvc_ctl = kvc_lex_control();
    kv_stmt_level = 1;
    ++kv_generation;
    interp.quiet_level = 5;
    int rc = 1;
    if (kvc_compile(line, 1) == KVC_CREATED) rc = kv_run_statement();
    interp.quiet_level = 0;
    kv_stmt_level = 0;
    if (rc) std::printf("%s: r(%d)\n", line.c_str(), rc);
    return rc == 0;
}

double fib_cpp(double n) { return n < 2 ? n : fib_cpp(n - 1) + fib_cpp(n - 2); }

}  // namespace

int main()
{
    if (!bench_store_start(1) || !kv_stack_init()) return 1;
    run_line("real scalar fib(real scalar n) return(n < 2 ? n : fib(n - 1) + fib(n - 2))");
    const double kavu_fib = best_time(3, [] { run_line("r = fib(25)"); });
    volatile double sink = 0;
    const double cpp_fib = best_time(3, [&] { sink = sink + fib_cpp(25); });
    std::printf("fib(25): Kavu %.4f s, C++ %.5f s, ratio %.1f (target <= 60)\n", kavu_fib, cpp_fib,
                kavu_fib / cpp_fib);

    kv_clear_all();
    const int lines = 10000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < lines; ++i)
        if (!run_line("real scalar fn" + std::to_string(i) + "(real scalar x) return(x + " + std::to_string(i) + ")"))
            return 1;
    const double t = seconds_since(t0);
    std::printf("compiling %d definition lines: %.3f s, %.0f lines/s (target >= 50,000)\n", lines, t, lines / t);
    kv_clear_all();
    return 0;
}
