// Benchmarks of factor-variable lists over a sample, in one run:
//  - the level pass of a factor with 1,000 levels over 10,000,000
//    observations against a bare loop that counts the values into an array
//    (target: at most 2x); the same factor with large codes, counted in the
//    level tree (target: at most 0.3 s);
//  - the means pass with analytic weights through a sample marker, with
//    and without the correction terms (target: at most 1.3x), and with
//    processors 8 against 1 (target: at least 5x faster);
//  - "fvrevar i.g" (three levels) over 10,000,000 observations against a
//    loop that copies g into three new byte variables (target: at most 2x);
//    and the time per observation of fvlist_column_value_direct for a
//    factor, an interaction and a lagged column;
//  - levels identical and sums within 1e-13 relative across processors 1
//    and 8, and identical run to run.
// With FV_BENCH_SCALING set, the means pass is also timed with processors
// 2, 4 and 12.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

constexpr int64_t N = 10000000;
syntax_ctx ctx{};

fvlist *parse(const char *text)
{
    parse_ctx pc{};
    std::string line = text;
    parse_ctx_point(&pc, line.data());
    syntax_ctx_reset(&ctx);
    ctx.fv_setting = 1;
    ctx.tsops_setting = 0;
    if (fvlist_parse(&pc, &ctx, nullptr, 1)) return nullptr;
    ctx.first = 1;
    ctx.last = N;
    return ctx.fvlist;
}

// The level pass of the one factor of text over every observation.
double level_pass(const char *text, std::vector<double> *freq = nullptr)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        fvlist *fv = parse(text);
        if (!fv) return -1;
        const auto t0 = std::chrono::steady_clock::now();
        if (fvlist_fvar_levels(&ctx, fv, true, -1, 0, static_cast<double>(N))) return -1;
        best = std::min(best, seconds_since(t0));
        if (freq) freq->assign(fv->fvars[0]->freq, fv->fvars[0]->freq + fv->fvars[0]->nlevels);
    }
    return best;
}

double bare_count(int v)
{
    double best = 1e30;
    std::vector<int64_t> counts(1000);
    for (int k = 0; k < 3; ++k) {
        std::fill(counts.begin(), counts.end(), 0);
        const auto t0 = std::chrono::steady_clock::now();
        for (int64_t o = 1; o <= N; ++o) ++counts[static_cast<size_t>(expr_cell_number(v, o))];
        best = std::min(best, seconds_since(t0));
    }
    if (counts[1] == 0) std::printf("(no counts)\n");
    return best;
}

// The means pass of the list over the marker m with weights w; the sums
// of the columns in *sums.
double means_pass(const char *text, int m, int w, bool compensated, std::vector<double> *sums)
{
    fvlist *fv = parse(text);
    if (!fv) return -1;
    ctx.has_weight = 1;
    if (syn_fv_levels(&ctx, fv, m, w) || fvlist_finish(fv)) return -1;
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = compensated ? fvlist_means(&ctx, fv, m, w) : fvlist_means_plain(&ctx, fv, m, w);
        if (rc) return -1;
        best = std::min(best, seconds_since(t0));
    }
    sums->clear();
    for (int j = 0; j < fv->n_ivars; ++j) {
        const fv_ivar *c = fv->ivars[j];
        if (c->term->kind == FVT_VAR) sums->push_back(static_cast<fv_svar *>(c->term->record)->mean);
        else sums->push_back(static_cast<fv_fvar *>(c->term->record)->freq[c->level]);
    }
    return best;
}

// Copies g into three new byte variables through the cell accessors.
double copy_loop(dsa_store *s, int g)
{
    const uint32_t keep = s->K;
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int c = 0; c < 3; ++c) {
            dsa_add_var(s, ST_BYTE, ("c" + std::to_string(c)).c_str(), "%8.0g");
            dsa_mirror_load(s);
            const int v = static_cast<int>(s->K);
            for (int64_t o = 1; o <= N; ++o)
                dsa_put_number(s, v, static_cast<uint64_t>(o), ST_BYTE, expr_cell_number(g, o));
        }
        best = std::min(best, seconds_since(t0));
        dsa_drop_vars_after(s, keep, 0);
        dsa_mirror_load(s);
    }
    return best;
}

double per_obs_direct(fvlist *fv, int j)
{
    const auto t0 = std::chrono::steady_clock::now();
    double sum = 0;
    for (int64_t o = 1; o <= N; ++o) sum += fvlist_column_value_direct(fv, j, o);
    const double t = seconds_since(t0);
    if (sum == -1) std::printf("!");
    return t / static_cast<double>(N) * 1e9;
}

bool close(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-13 * std::fabs(a[i])) return false;
    return true;
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s || syntax_ctx_init(&ctx)) return 1;
    const char *names[] = {"t", "g", "big", "h", "x", "y", "z", "w", "m", "c3"};
    const storage_type types[] = {ST_DOUBLE, ST_DOUBLE, ST_LONG, ST_BYTE, ST_DOUBLE,
                                  ST_DOUBLE, ST_DOUBLE, ST_DOUBLE, ST_BYTE, ST_BYTE};
    for (int i = 0; i < 10; ++i) dsa_add_var(s, types[i], names[i], "%9.0g");
    for (int64_t o = 1; o <= N; ++o) {
        const uint64_t r = static_cast<uint64_t>(o);
        const int64_t code = (o * 7919) % 1000;
        dsa_put_double(s, 1, r, static_cast<double>(o));
        dsa_put_double(s, 2, r, static_cast<double>(code));
        dsa_put_long(s, 3, r, static_cast<int32_t>(100000 + code * 1009));
        dsa_put_byte(s, 4, r, static_cast<int8_t>(1 + o % 5));
        dsa_put_double(s, 5, r, std::sin(static_cast<double>(o)) * 100);
        dsa_put_double(s, 6, r, static_cast<double>(o % 977) * 0.25);
        dsa_put_double(s, 7, r, std::cos(static_cast<double>(o)));
        dsa_put_double(s, 8, r, static_cast<double>(1 + o % 7));
        dsa_put_byte(s, 9, r, 1);
        dsa_put_byte(s, 10, r, static_cast<int8_t>(1 + o % 3));
    }
    s->srt[0] = 1;
    s->srt[1] = 0;
    dsa_mirror_load(s);
    char_set("_dta", "_TStvar", "t");
    interp.committed_vars = static_cast<int32_t>(s->K);

    set_processors(1);
    const double bare = bare_count(2);
    std::vector<double> f1, f8;
    const double dense = level_pass("i.g", &f1);
    const double tree = level_pass("i.big");
    std::printf("bare loop counting 1,000 levels           %7.3f s\n", bare);
    std::printf("level pass, 1,000 small codes             %7.3f s  %5.2fx the bare loop (target 2x)\n", dense,
                dense / bare);
    std::printf("level pass, 1,000 large codes (tree)      %7.3f s  (target 0.3 s)\n", tree);

    const char *list = "x y z i.h";
    std::vector<double> plain1, comp1, comp8, again8;
    const double tp = means_pass(list, 9, 8, false, &plain1);
    const double tc = means_pass(list, 9, 8, true, &comp1);
    set_processors(8);
    const double tc8 = means_pass(list, 9, 8, true, &comp8);
    if (std::getenv("FV_BENCH_SCALING"))
        for (int p : {2, 4, 12}) {
            set_processors(p);
            std::vector<double> tmp;
            std::printf("means pass, compensated, processors %2d: %7.3f s\n", p, means_pass(list, 9, 8, true, &tmp));
        }
    set_processors(8);
    means_pass(list, 9, 8, true, &again8);
    level_pass("i.g", &f8);
    std::printf("means pass [aw], uncompensated, 1 thread   %7.3f s\n", tp);
    std::printf("means pass [aw], compensated, 1 thread     %7.3f s  %5.2fx uncompensated (target 1.3x)\n", tc,
                tc / tp);
    std::printf("means pass [aw], compensated, 8 threads    %7.3f s  speed-up %5.2fx (target 5x)\n", tc8, tc / tc8);
    std::printf("levels identical for processors 1 and 8: %s; sums within 1e-13: %s; run to run: %s\n",
                f1 == f8 ? "yes" : "NO", close(comp1, comp8) ? "yes" : "NO", comp8 == again8 ? "identical" : "DIFFER");

    for (int p : {1, 8}) {
        set_processors(p);
        const double copy = copy_loop(s, 10);
        const double t = best_of("fvrevar i.c3", s, s->K);
        std::printf("copy loop into three byte variables, processors %d  %7.3f s\n", p, copy);
        std::printf("fvrevar i.c3 (3 levels),             processors %d  %7.3f s  %5.2fx the copy loop (target 2x)\n",
                    p, t, t / copy);
    }
    set_processors(1);
    fvlist *fv = parse("i.c3 i.h#c.x L.y");
    if (!fv || fvlist_build_levels(&ctx, fv, true) || fvlist_finish(fv)) return 1;
    std::printf("fvlist_column_value_direct per observation: factor %.1f ns, interaction %.1f ns, lag %.1f ns\n",
                per_obs_direct(fv, 1), per_obs_direct(fv, 4), per_obs_direct(fv, fv->n_ivars - 1));
    const auto t0 = std::chrono::steady_clock::now();
    double sum = 0;
    for (int64_t o = 1; o <= N; ++o) sum += fvlist_column_value(fv, fv->n_ivars - 1, o);
    std::printf("fvlist_column_value of the lag (operator applied): %.1f ns per observation%s\n",
                seconds_since(t0) / static_cast<double>(N) * 1e9, sum == -1 ? "!" : "");
    return 0;
}
