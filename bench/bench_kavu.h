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
