// The level driver of _gllamm_lnu and its serial passes: the underflow test
// and weighted log of the level below, the prior routines "lzprobf" and
// "lzprobm", the moment table and the reset pass. The parallel steps are in
// gllamm_level_kernels.cpp.
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/multilevel/gllamm.h"
#include "kernel/estimation/multilevel/gllamm_internal.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/output/text/disp.h"

namespace {

// Carries out one step for level ctx->levno over the in range, with gllamm_levels as the driver.
// Above level 2 it first stops on underflow in lintprv, then turns lintprv into a weighted log.
// Next come the group sum, the prior routine named by ctx->lzpr, the accumulation and the update
// that ctx->what selects, and above level 2 a reset. The steps share the context: the prior
// routines here leave their log weight in the scratch variable, and the moment table built early
// is walked again by the reset, so the order matters.
int err_text(const std::string &text, int rc)
{
    interp.output_level = 3;
    disp_text(text.c_str());
    return rc;
}

// The global matrix M_zps<g>, by the matrix-name rules; 111 after
// "matrix <name> not found" when absent.
int find_zps(int32_t g, matrix_handle *h)
{
    const std::string name = "M_zps" + std::to_string(g);
    if (int rc = mat_name_check(name.c_str(), true)) return rc;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_lookup(name.c_str(), h)) return err_text("matrix " + name + " not found\n", 111);
    return 0;
}

// The point's constant log prior weight M_zps<g>[1, m], with r, g and m
// read from the level's first latent variable.
int point_weight(gllamm_lnu_ctx *ctx, int32_t *g, int32_t *m, double *w)
{
    // M_nrfc[1, levno - 1] gives r, and column r + 1 of M_nip and M_ip gives g and m. With r = 1,
    // g is M_nip[2, 2] and m is M_ip[1, 2]; if these are 3 and 2, the weight is M_zps3[1, 2].
    const int32_t r = gllamm_mat_int(&ctx->nrfc, 1, static_cast<int64_t>(ctx->levno) - 1);
    *g = gllamm_mat_int(&ctx->nip, 2, static_cast<int64_t>(r) + 1);
    *m = gllamm_mat_int(&ctx->ip, 1, static_cast<int64_t>(r) + 1);
    matrix_handle zps;
    if (int rc = find_zps(*g, &zps)) return rc;
    *w = gllamm_mat_at(&zps, 1, *m);
    return 0;
}

// The constant prior into the scratch variable; poll: at every observation.
void fill_scratch(const gllamm_lnu_ctx *ctx, double w, bool poll)
{
    const gll_col s = gll_column(ctx->scratch);
    gll_cursor cur;
    gll_poller polls;
    for (int64_t o = syntax_global.first; o <= syntax_global.last; ++o) {
        if (poll) polls.tick();
        gll_put(cur.rec(o), s, w);
    }
}

// The moment variables of the level below (levno - 1), in walk order; 111
// after "Error retrieving variables" when a macro fails.
int moment_table(gllamm_lnu_ctx *ctx)
{
    ctx->moments.clear();
    try {
        // moments_cap counts the walk below, 1 + max(1, tprf - j) entries for each j, so the
        // push_backs stay within this capacity and running out of memory shows up here, where it
        // becomes 909.
        ctx->moments.reserve(static_cast<size_t>(ctx->moments_cap));
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    const int L1 = ctx->levno - 1;
    for (int32_t j = 1; j <= ctx->nrfc2 - 1; ++j) {
        int v = gllamm_macro_var_n("HG_E", j, L1, -1);
        if (v > 0) ctx->moments.push_back(v);
        // The pairs run over k = j .. tprf - 1, and k == j keeps the diagonal one even when j >=
        // tprf. With tprf = 4, j = 2 and L1 = 2 the macros are HG_E22, HG_V222 and HG_V322. A
        // failed lookup ends the loop through v > 0 and leaves its negative code for the test
        // after it.
        for (int32_t k = j; v > 0 && (k == j || k < ctx->tprf); ++k) {
            v = gllamm_macro_var_n("HG_V", k, j, L1);
            if (v > 0) ctx->moments.push_back(v);
        }
        if (v < 0) {
            interp.output_level = 3;
            disp_text("Error retrieving variables");
            return 111;
        }
    }
    return 0;
}

}  // namespace

int gllamm_lzprobf(gllamm_lnu_ctx *ctx)
{
    gll_cursor cur;
    int32_t g = 0, m = 0;
    double w = 0;
    // The constant is looked up before M_np, so M_zps<g> must exist even when a variable supplies
    // the prior.
    if (int rc = point_weight(ctx, &g, &m, &w)) return rc;
    // M_np is optional: without it the constant prior stands.
    matrix_handle np;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // A positive M_np[1, levno] selects a prior that varies by observation, copied from the
    // variable that macro HG_p<g><m> names: g = 2 and m = 3 read HG_p23.
    if (mat_lookup("M_np", &np) && gllamm_mat_int(&np, 1, ctx->levno) > 0) {
        const int v = gllamm_macro_var_n("HG_p", g, m, -1);
        if (v < 0) return -v;
        const gll_col s = gll_column(ctx->scratch), src = gll_column(v);
        gll_poller polls;
        for (int64_t o = syntax_global.first; o <= syntax_global.last; ++o) {
            polls.tick();
            char *rec = cur.rec(o);
            gll_put(rec, s, gll_get(rec, src));
        }
        return interp.break_flag;
    }
    fill_scratch(ctx, w, true);
    return interp.break_flag;
}

// Starts from the same constant weight as gllamm_lzprobf and, when ctx->adapt is set, adds (z^2 -
// e^2) / 2 + log(sd) for each latent variable of the level. That is the log of sd * phi(e) /
// phi(z), with phi the standard normal density, whose constants cancel.
int gllamm_lzprobm(gllamm_lnu_ctx *ctx)
{
    gll_cursor cur;
    int32_t g = 0, m = 0;
    double w = 0;
    if (int rc = point_weight(ctx, &g, &m, &w)) return rc;
    fill_scratch(ctx, w, false);
    if (!ctx->adapt) return interp.break_flag;
    matrix_handle znow;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (int rc = mat_find_checked("M_znow", &znow)) return rc;
    const int32_t lo = gllamm_mat_int(&ctx->nrfc, 2, static_cast<int64_t>(ctx->levno) - 1);
    const int32_t hi = gllamm_mat_int(&ctx->nrfc, 2, ctx->levno);
    // Names and columns use j - 1, so lo = 1 and hi = 3 take HG_SD1 and HG_SD2 with columns 1 and
    // 2 of M_znow. When lo equals hi the constant weight stands. The 64-bit j can pass the largest
    // hi without wrapping.
    for (int64_t j = static_cast<int64_t>(lo) + 1; j <= hi; ++j) {
        const double z = gllamm_mat_at(&znow, 1, j - 1);
        const int s = gllamm_macro_var_n("HG_SD", static_cast<int>(j - 1), -1, -1);
        if (s < 0) return -s;
        const int e = gllamm_macro_var_n("HG_E", static_cast<int>(j - 1), ctx->levno - 1, -1);
        if (e < 0) return -e;
        const gll_col sc = gll_column(ctx->scratch), sd = gll_column(s), ec = gll_column(e);
        gll_poller polls;
        for (int64_t o = syntax_global.first; o <= syntax_global.last; ++o) {
            polls.tick();
            char *rec = cur.rec(o);
            const double sv = gll_get(rec, sd);
            // A scale of 0 or below has no log, so the observation's weight becomes missing.
            const double lsd = sv > 0 ? std::log(sv) : GLL_MISS;
            if (gll_missing(lsd)) {
                gll_put(rec, sc, GLL_MISS);
            } else {
                const double ev = gll_get(rec, ec);
                // Each pass adds to what the scratch variable already holds, which is why
                // fill_scratch must run first. With z = 2, e = 1, sd = 1 and -1 in scratch, the
                // result is 1.5 - 1 + 0 = 0.5.
                gll_put(rec, sc, ((z * z - ev * ev) * 0.5 + gll_get(rec, sc)) + lsd);
            }
        }
    }
    return interp.break_flag;
}

int gllamm_moments_step(gllamm_lnu_ctx *ctx)
{
    const int32_t n = gllamm_mat_int(&ctx->nrfc, 2, ctx->levno);
    // The size is that of this level, not of the level below as in moment_table. For n = 3 and
    // tprf = 3 it is 3 + 2 = 5; a count beyond the 32-bit range comes back as -1.
    const int64_t count = gllamm_moment_count(n, ctx->tprf);
    if (count < 0) return err_report(909);
    std::vector<int32_t> acc, src;
    try {
        acc.reserve(static_cast<size_t>(count));
        src.reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    // Both vectors are passed empty, with only their capacity set.
    if (int rc = gllamm_moments_update(ctx, &acc, &src)) return rc;
    return interp.break_flag;
}

// Comes last in gllamm_levels because it wipes lintprv and lfacprv, which the weighted log pass
// reads. ctx->moments is still the list moment_table filled in the same call, and it is cleared to
// zero only when what is 1.
int gllamm_levels_reset(gllamm_lnu_ctx *ctx)
{
    gll_cursor cur;
    const int64_t first = syntax_global.first, last = syntax_global.last;
    if (ctx->what == 1)
        for (int32_t v : ctx->moments) {
            const gll_col c = gll_column(v);
            gll_poller polls;
            for (int64_t o = first; o <= last; ++o) {
                polls.tick();
                gll_put(cur.rec(o), c, 0);
            }
        }
    const gll_col p = gll_column(ctx->lintprv), f = gll_column(ctx->lfacprv);
    gll_poller polls;
    for (int64_t o = first; o <= last; ++o) {
        polls.tick();
        char *rec = cur.rec(o);
        gll_put(rec, p, 0);
        gll_put(rec, f, 0);
    }
    return interp.break_flag;
}

int gllamm_levels(gllamm_lnu_ctx *ctx)
{
    gll_cursor cur;
    const int64_t first = syntax_global.first, last = syntax_global.last;
    const int L = ctx->levno;
    if (L > 2) {
        const gll_col p = gll_column(ctx->lintprv);
        gll_poller polls;
        for (int64_t o = first; o <= last; ++o) {
            polls.tick();
            // Zero and negative values fail this test too. The return code is then just the Break
            // flag, normally 0, so a caller learns of the underflow from the missing value in the
            // scalar named by lnf. The message names the level below: levno 3 reports level 2.
            if (gll_get(cur.rec(o), p) < 1e-307) {
                polls.flush();
                interp.output_level = 0;
                disp_text(("overflow at level " + std::to_string(L - 1) + " ").c_str());
                scalar_define_num(ctx->lnf.c_str(), GLL_MISS);
                return interp.break_flag;
            }
        }
        if (ctx->what == 1) {
            // The table has to exist before the scaling step and the later reset. Both calls also
            // run while lintprv still holds the unlogged value, which the next pass overwrites.
            if (int rc = moment_table(ctx)) return rc;
            if (int rc = gllamm_moments_scale(ctx)) return rc;
        }
        const int w = gllamm_macro_var_n("HG_wt", L - 1, -1, -1);
        if (w < 0) return -w;
        const gll_col f = gll_column(ctx->lfacprv), wc = gll_column(w);
        for (int64_t o = first; o <= last; ++o) {
            polls.tick();
            char *rec = cur.rec(o);
            // lintprv is replaced by (log(lintprv) - lfacprv) * weight, so lfacprv acts as a log
            // scale factor taken back out. With values 1, 2 and 3 the result is (0 - 2) * 3 = -6.
            const double pv = gll_get(rec, p);
            const double lp = pv > 0 ? std::log(pv) : GLL_MISS;
            const double fv = gll_get(rec, f);
            if (gll_missing(lp) || gll_missing(-fv))
                gll_put(rec, p, GLL_MISS);
            else
                gll_put(rec, p, (lp - fv) * gll_get(rec, wc));
        }
    }
    if (int rc = gllamm_group_sum(ctx)) return rc;
    int rc = 0;
    // The name is matched only after gllamm_group_sum has run, so an unknown one gives 198 with
    // that step already done.
    if (ctx->lzpr == "lzprobf") rc = gllamm_lzprobf(ctx);
    else if (ctx->lzpr == "lzprobg") rc = gllamm_lzprobg(ctx);
    else if (ctx->lzpr == "lzprobm") rc = gllamm_lzprobm(ctx);
    else return err_text("program " + ctx->lzpr + " not found", 198);
    if (rc) return rc;
    if (int r2 = gllamm_accumulate(ctx)) return r2;
    // Values of what other than 1 and 2 skip both updates and leave just the accumulation.
    if (ctx->what == 1) {
        if (int r2 = gllamm_moments_step(ctx)) return r2;
    } else if (ctx->what == 2) {
        const int32_t n = gllamm_mat_int(&ctx->ip, 1, 2);
        std::vector<int32_t> probs;
        if (int r2 = gllamm_prob_update(ctx, &probs, n)) return r2;
    }
    if (L > 2)
        if (int r2 = gllamm_levels_reset(ctx)) return r2;
    return interp.break_flag;
}
