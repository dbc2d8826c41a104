// Benchmark of the robust variance over 10,000,000 observations of 10
// regressors, the constant and a score variable: the sandwich of the
// kernel estimators (vce_robust_post over the cross-product engine, what a
// linear regression with robust calls) at processors 1 and 8, and _ROBUST s
// (serial), against a hand-written loop adding s^2*x*x' into the lower
// triangle over a contiguous copy and OpenBLAS dsyrk (one thread) on the
// s-scaled copy. Targets: the sandwich at most 2 times the hand loop at 1
// processor and at least 4 times faster at 8; _ROBUST at most 2.5 times
// the hand loop.
#include <cstdio>
#include <vector>

#include "bench/bench_scores.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// The sandwich's meat over the marked sample of "s x1-x10"; its best time,
// negative when the sandwich fails.
double time_sandwich()
{
    static std::string text = "s x1-x10";
    syntax_ctx *sc = &syntax_global;
    if (syntax_ctx_ensure(sc)) return -1;
    syntax_ctx_reset(sc);
    parse_ctx pc{};
    parse_ctx_point(&pc, text.data());
    if (syntax_parse(&pc, sc) || touse_mark(sc, 0, 3, 0, 0, 0)) return -1;
    const int64_t ms = ksettings.matsize;
    std::vector<double> V(static_cast<size_t>(ms * ms)), X(static_cast<size_t>(ms));
    double best = 1e30;
    for (int r = 0; r < 3; ++r) {
        std::fill(V.begin(), V.end(), 0.0);
        for (int j = 0; j <= SCORE_K; ++j) V[j * ms + j] = 1.0;
        vce_work w;
        vce_work_init(sc, &w);
        w.score_var = SCORE_K + 1;
        w.n = static_cast<double>(SCORE_N);
        w.n_params = SCORE_K + 1;
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = vce_robust_post(sc, &w, V.data(), X.data());
        const double t = seconds_since(t0);
        if (rc) return -rc;
        best = std::min(best, t);
    }
    return best;
}

}  // namespace

int main()
{
    dsa_store *s = score_store_start();
    if (!s) return 1;
    const uint32_t k0 = s->K;
    const double t_post1 = time_sandwich();
    set_processors(8);
    const double t_post8 = time_sandwich();
    set_processors(1);
    dsa_drop_vars_after(s, k0, 0);
    dsa_mirror_load(s);
    timed("matrix accum A = x1-x10");
    timed("matrix V = inv(A)");
    timed("matrix vecaccum b = s x1-x10");
    timed("ereturn post b V");
    const double t_rob = best_of("_ROBUST s", s, k0);
    std::vector<double> rows, score;
    score_rows(s, &rows, &score);
    const double t_hand = hand_loop(rows, [&](int64_t o) {
        const double sc = score[static_cast<size_t>(o)];
        return sc * sc;
    });
    if (t_post1 < 0) {
        std::printf("vce_robust_post: r(%d)\n",
                    static_cast<int>(-t_post1));
    } else {
        print_ratio("vce_robust_post, processors 1", t_post1, t_hand, "hand loop");
        print_ratio("vce_robust_post, processors 1 / 8", t_post1, t_post8, "processors 8");
    }
    print_ratio("_ROBUST s (serial)", t_rob, t_hand, "hand loop");
#if KORVA_BENCH_BLAS
    const double t_syrk = syrk_time(rows, [&](int64_t o) { return score[static_cast<size_t>(o)]; });
    if (t_post1 >= 0) print_ratio("vce_robust_post, processors 1", t_post1, t_syrk, "dsyrk (1 thread)");
    print_ratio("_ROBUST s (serial)", t_rob, t_syrk, "dsyrk (1 thread)");
#endif
    return 0;
}
