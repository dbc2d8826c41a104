// Timing one Kavu statement in a benchmark: compiled and run at nesting
// level 1 as the kavu command runs it, quietly; its seconds, or -1 (with
// the statement and its code printed) when it fails.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_util.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"

inline double kavu_bench_statement(const std::string &line)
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

// A Kavu statement in a paired timing: its text, its label in the lines
// ("<label>, processors N"), its short name in the speed-up line, and the
// hand loop it is measured against (seconds and name).
struct kavu_bench_stmt {
    const char *statement, *label, *brief;
    double hand;
    const char *against;
};

// Statements a and b timed at processors 1 and 8 (best of three), each
// line against its hand loop, then both speed-ups; warm: a runs once at
// each count before the timings.
inline void kavu_bench_pair(const kavu_bench_stmt &a, const kavu_bench_stmt &b, bool warm)
{
    double a1 = 0, b1 = 0;
    for (int p : {1, 8}) {
        set_processors(p);
        if (warm) kavu_bench_statement(a.statement);
        const double ta = best_time(3, [&] { kavu_bench_statement(a.statement); });
        const double tb = best_time(3, [&] { kavu_bench_statement(b.statement); });
        char what[80];
        std::snprintf(what, sizeof what, "%s, processors %d", a.label, p);
        print_ratio(what, ta, a.hand, a.against);
        std::snprintf(what, sizeof what, "%s, processors %d", b.label, p);
        print_ratio(what, tb, b.hand, b.against);
        if (p == 1) {
            a1 = ta;
            b1 = tb;
        } else {
            std::printf("speed-up with 8 processors: %s %.2f, %s %.2f\n", a.brief, a1 / ta, b.brief, b1 / tb);
        }
    }
    set_processors(1);
}
