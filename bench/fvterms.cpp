// Benchmark of factor-variable terms in expressions and of the stripe
// information: "generate double w = 2.g#c.x" against "generate double w =
// (g==2)*x" over 10,000,000 observations in the same run, with processors
// 1 and 8; _ms_build_info on a stripe of 5,000 factor levels (50 factors of
// 100 levels) over 1,000,000 observations; and the resolution of implied
// cells of an interaction of 2,000 cells. Prints times and ratios.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"

namespace {

// Runs three timings in sequence, each stopping the program with a nonzero code when a step fails.
// The first two share the current dataset: the expression timing creates it with N observations
// and leaves it without variables, and the stripe timing cuts it down and fills it with factors of
// its own. The third works on a separate stripe named R and needs no data.
constexpr int64_t N = 10000000;

// Both commands are timed at the same processors setting, so each printed ratio compares the two
// expressions and not the thread counts.
int terms()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    dsa_add_var(s, ST_BYTE, "g", "%8.0g");
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    bench_uniform u;
    for (int64_t o = 1; o <= N; ++o) {
        const double r = u();
        // r is drawn before x, and its cuts at -0.2 and 0.15 choose the level: -0.3 gives 1, 0
        // gives 2 and 0.4 gives 3.
        dsa_put_number(s, 1, static_cast<uint64_t>(o), ST_BYTE, r < -0.2 ? 1.0 : r < 0.15 ? 2.0 : 3.0);
        dsa_put_double(s, 2, static_cast<uint64_t>(o), u() * 100);
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    for (int p : {1, 8}) {
        set_processors(p);
        const double base = best_of("generate double w = (g==2)*x", s, 2);
        const double ours = best_of("generate double w = 2.g#c.x", s, 2);
        if (base < 0 || ours < 0) return 1;
        char what[64];
        std::snprintf(what, sizeof what, "2.g#c.x, processors %d", p);
        print_ratio(what, ours, base, "(g==2)*x");
    }
    std::printf("target: ratio at most 2\n");
    // Removes g and x, because build_info() numbers its own variables from 1.
    dsa_drop_vars_after(s, 0, 0);
    dsa_mirror_load(s);
    return 0;
}

// Needs the store that terms() leaves behind, with no variables in it. It makes 50 factor
// variables and a 1 x 5,000 matrix B, then describes each column of B as one level of one factor
// before the command is timed.
int build_info()
{
    constexpr int64_t OBS = 1000000;
    constexpr int FACTORS = 50, LEVELS = 100;
    dsa_store *s = dsa_sys.cur;
    if (timed("keep in 1/" + std::to_string(OBS)) < 0) return 1;
    // The pointer is fetched again after the command instead of relying on the one from before it.
    s = dsa_sys.cur;
    bench_uniform u;
    for (int f = 0; f < FACTORS; ++f) {
        const std::string v = "f" + std::to_string(f);
        dsa_add_var(s, ST_INT, v.c_str(), "%8.0g");
        // A draw of -0.5 gives level 1 and 0.25 gives level 76; the remainder turns a product of
        // exactly 100 into level 1 instead of 101.
        for (int64_t o = 1; o <= OBS; ++o)
            dsa_put_number(s, f + 1, static_cast<uint64_t>(o), ST_INT,
                           1 + static_cast<int>((u() + 0.5) * LEVELS) % LEVELS);
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    const int K = FACTORS * LEVELS;
    // Set before the matrix is stored, with room beyond its 5,000 columns.
    ksettings.matsize = K + 10;
    std::vector<double> row(K, 0.0);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_store("B", MAT_FULL, row.data(), K, 0, 0, 0, K - 1)) return 1;
    ms_stripe *ms = ms_create_for_matrix("B", MAT_CLASS_GLOBAL, 1, K);
    if (!ms) return 1;
    for (int f = 0; f < FACTORS; ++f)
        for (int l = 1; l <= LEVELS; ++l) {
            ms_part p;
            ms_part_reset(&p);
            p.type = MS_ST_factor;
            std::snprintf(p.name, sizeof p.name, "f%d", f);
            p.level = l;
            // Level 1 is the base of each factor, the other 99 are not.
            p.base = l == 1;
            // The count before the append is the zero-based index of the new element, which the
            // two calls after ms_new_element fill in.
            const int at = ms->nel;
            if (ms_new_element(ms) || ms_set_equation(ms, at, nullptr, nullptr, MS_NO_EQVALUE) ||
                ms_set_fvterm(ms, at, &p))
                return 1;
        }
    set_processors(8);
    const double t = timed("_ms_build_info B");
    if (t < 0) return 1;
    std::printf("_ms_build_info, %d elements over %lld observations: %.3f s\n", K, static_cast<long long>(OBS), t);
    return 0;
}

// Builds a stripe of 2,090 elements from text, one parse per element, then times the resolution
// five times on that same stripe and keeps the best time.
int resolve()
{
    // 1.a .. 40.a, 1.b .. 50.b and the 2,000 cells of a#b, base 1 each.
    ms_stripe *ms = ms_create("R", 11, 40 + 50 + 2000);
    ms_eldesc *spec = ms_desc_new();
    if (!ms || !spec) return 1;
    // Returns true on failure, and a failed parse skips the append. The one descriptor spec is
    // reused for each element, so it is freed after the last call.
    auto add = [&](const std::string &text) {
        parse_ctx ctx{};
        return ms_desc_parse(&ctx, spec, text.c_str(), 1500, 1, 0, 1) || ms_append_desc(ms, spec);
    };
    for (int a = 1; a <= 40; ++a)
        if (add(std::to_string(a) + (a == 1 ? "b" : "") + ".a")) return 1;
    for (int b = 1; b <= 50; ++b)
        if (add(std::to_string(b) + (b == 1 ? "b" : "") + ".b")) return 1;
    // The b marks a base level: a = 1, b = 2 gives "1b.a#2.b", and a = b = 1 gives "1b.a#1b.b".
    for (int a = 1; a <= 40; ++a)
        for (int b = 1; b <= 50; ++b)
            if (add(std::to_string(a) + (a == 1 ? "b" : "") + ".a#" + std::to_string(b) + (b == 1 ? "b" : "") + ".b"))
                return 1;
    ms_desc_free(spec);
    double best = 1e30;
    for (int k = 0; k < 5; ++k) {
        // The ready marks left by the previous round are cleared before the clock starts, so that
        // each round resolves the cells anew.
        ms->fvstate = 0;
        // The type test must precede the cast, since the heap also holds the terms of the plain
        // factors a and b.
        for (int t = 0; t < ms->nterms; ++t)
            if (ms->heap[t].h_term->type == MS_TT_interaction)
                static_cast<ms_iterm *>(ms->heap[t].h_term->rec)->implied_ready = 0;
        const auto t0 = std::chrono::steady_clock::now();
        if (ms_resolve_interactions(ms, 0, ms->nel)) return 1;
        best = std::min(best, seconds_since(t0));
    }
    std::printf("ms_resolve_interactions, 2000 cells: %.4f s (target: at most 0.050 s)\n", best);
    ms_drop("R", 11, 0);
    return 0;
}

}  // namespace

int main()
{
    if (int rc = terms()) return rc;
    if (int rc = build_info()) return rc;
    return resolve();
}
