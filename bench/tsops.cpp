// Benchmarks of time-series operators and factor-variable lists:
//  - "tsrevar L.x D.x" over 10,000,000 observations against a loop that
//    makes two new variables and copies x into them through the same cell
//    accessors, in the same run, with processors 1 and 8 (the target: at
//    most 2x);
//  - "tsrevar D20.x" over 100,000 observations (target: at most 0.1 s);
//  - parsing "i.a##i.b##c.x" 1,000 times under maxvar 120,000 (target: at
//    most 1 ms each).
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

// Makes two new double variables and copies x (variable 2) into them,
// observation by observation, as a hand-written command would.
double copy_loop(dsa_store *s, int64_t n)
{
    const auto t0 = std::chrono::steady_clock::now();
    dsa_add_var(s, ST_DOUBLE, "c1", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "c2", "%9.0g");
    dsa_mirror_load(s);
    const int a = static_cast<int>(s->K) - 1, b = static_cast<int>(s->K);
    for (int v : {a, b})
        for (int64_t o = 1; o <= n; ++o) dsa_put_number(s, v, static_cast<uint64_t>(o), ST_DOUBLE, expr_cell_number(2, o));
    return seconds_since(t0);
}

void drop_to(dsa_store *s, uint32_t k)
{
    dsa_drop_vars_after(s, k, 0);
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(k);
}

}  // namespace

int main()
{
    constexpr int64_t N = 10000000;
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    dsa_add_var(s, ST_DOUBLE, "t", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    for (int64_t o = 1; o <= N; ++o) {
        dsa_put_double(s, 1, static_cast<uint64_t>(o), static_cast<double>(o));
        dsa_put_double(s, 2, static_cast<uint64_t>(o), static_cast<double>(o % 977) * 0.25);
    }
    s->srt[0] = 1;
    s->srt[1] = 0;
    dsa_mirror_load(s);
    char_set("_dta", "_TStvar", "t");
    const uint32_t keep = s->K;
    interp.committed_vars = static_cast<int32_t>(keep);

    double copy = 1e30;
    for (int k = 0; k < 3; ++k) {
        copy = std::min(copy, copy_loop(s, N));
        drop_to(s, keep);
    }
    std::printf("copy loop, two new variables             %7.3f s\n", copy);
    double t1 = 0;
    for (int p : {1, 8}) {
        set_processors(p);
        const double t = best_of("tsrevar L.x D.x", s, keep);
        if (t < 0) return 1;
        if (p == 1) t1 = t;
        std::printf("tsrevar L.x D.x          processors %d:  %7.3f s  %5.2fx the copy loop%s\n", p, t, t / copy,
                    p == 1 ? "" : "");
        if (p == 8) std::printf("                         speed-up 8 against 1: %5.2fx\n", t1 / t);
    }

    // D20 over 100,000 observations.
    set_processors(1);
    drop_to(s, 0);
    dsa_truncate_obs(s, 100000);
    dsa_add_var(s, ST_DOUBLE, "t", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    for (int64_t o = 1; o <= 100000; ++o) {
        dsa_put_double(s, 1, static_cast<uint64_t>(o), static_cast<double>(o));
        dsa_put_double(s, 2, static_cast<uint64_t>(o), static_cast<double>(o % 97) * 0.5);
    }
    s->srt[0] = 1;
    s->srt[1] = 0;
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    const double d20 = best_of("tsrevar D20.x", s, s->K);
    std::printf("tsrevar D20.x, 100,000 observations:      %7.3f s (target at most 0.1 s)\n", d20);

    // Parsing under maxvar 120,000.
    dsa_add_var(s, ST_DOUBLE, "a", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "b", "%9.0g");
    dsa_mirror_load(s);
    ksettings.maxvar = 120000;
    syntax_ctx ctx{};
    if (syntax_ctx_init(&ctx)) return 1;
    ctx.fv_setting = 1;
    ctx.fv_at = 1;
    constexpr int REPS = 1000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < REPS; ++k) {
        std::string text = "i.a##i.b##c.x";
        parse_ctx pc{};
        parse_ctx_point(&pc, text.data());
        if (fvlist_parse(&pc, &ctx, nullptr, 1)) return 1;
    }
    const double per = seconds_since(t0) / REPS;
    fvlist_reset_slot(&ctx, 0);
    std::printf("parse i.a##i.b##c.x, maxvar 120,000:      %7.4f ms each (target at most 1 ms)\n", per * 1e3);
    syntax_ctx_free(&ctx);
    return 0;
}
