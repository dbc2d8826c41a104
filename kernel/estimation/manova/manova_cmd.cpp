// _manova: fits several dependent variables on one factor-variable design
// (cross products, the generalized inverse of the design, the coefficients
// B, the residual SSCP E and the estimable functions), stores the model
// "zmanova", runs the overall and per-term multivariate tests, posts e(b),
// e(V) and the descriptive e() results; without a variable list it replays
// the results in memory.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova_hyp.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_stripe_terms.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/manova/manova_fit_kernels.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/estimation/manova/manova_post.h"
#include "kernel/estimation/manova/manova_table.h"
#include "kernel/estimation/regress/reg_accum.h"
#include "kernel/estimation/regress/reg_sweep.h"
#include "kernel/estimation/results/eret_post.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_fvdesign.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

parse_ctx *tok() { return &interp.parse; }

// A failure after the accumulation: e() goes; Break wins over the code.
int fit_failed(int rc)
{
    eret_clear(0);
    return interp.break_flag ? 1 : rc;
}

// The design columns (0-based, the first design column 0) of the terms
// that another term takes in whole (anova_term_absorber): a continuous
// variable that a term holds as a factor spans nothing of its own beside
// it. The terms are read from a scratch stripe of the design, as the fit
// reads them after the sweep.
int absorbed_columns(const manova_model *m, syntax_ctx *ctx, int p, int v, int k, bool cons, std::vector<char> *out)
{
    out->assign((size_t)k, 0);
    // Without factor variables no term holds one.
    if (!ctx->virtual_columns || !ctx->fvlist) return 0;
    static const char scratch_name[] = "__mnvterms";
    ms_drop(scratch_name, MAT_EST_STRIPE_KIND, 0);
    ms_stripe *rs = ms_create(scratch_name, MAT_EST_STRIPE_KIND, k);
    if (!rs) return 950;
    const uint8_t ignore = ctx->fvlist->ignore_omitted;
    ctx->fvlist->ignore_omitted = 0;
    int rc = syn_stripe_names(ctx, rs, nullptr, p, v, 1, cons ? 1 : 0);
    ctx->fvlist->ignore_omitted = ignore;
    if (!rc) rc = ms_finalize_fv(rs);
    manova_model *terms = rc ? nullptr : manova_model_new(nullptr);
    if (!rc && !terms) rc = err_report(909);
    if (!rc) rc = anova_terms_from_stripe(&terms->am, rs, m->ndeps);
    if (!rc) {
        const anova_model *am = &terms->am;
        for (int32_t t = anova_term_next(am, -1); t >= 0; t = anova_term_next(am, t)) {
            if (anova_term_absorber(am, t) < 0) continue;
            for (int32_t c = 0; c < anova_term_ncells(am, t); ++c) {
                const int32_t col = anova_cell_col(am, t, c) - 1;
                if (col >= 0 && col < k) (*out)[(size_t)col] = 1;
            }
        }
    }
    manova_model_free(terms);
    ms_drop(scratch_name, MAT_EST_STRIPE_KIND, 0);
    return rc;
}

// The note of each term that another takes in whole.
void absorbed_notes(const manova_model *m)
{
    const ms_stripe *vns = ms_find_stripe("mvns", MAT_EST_STRIPE_KIND);
    for (int32_t t = anova_term_next(&m->am, -1); t >= 0; t = anova_term_next(&m->am, t)) {
        const int32_t c = anova_term_absorber(&m->am, t);
        if (c < 0) continue;
        disp_text_at(1, "note: " + anova_term_fv_text(&m->am, t, vns) +
                            " omitted because it is not estimable apart from " + anova_term_fv_text(&m->am, c, vns) +
                            "\n");
    }
}

}  // namespace

namespace {

// Step 2: the command line, into a new or the stored model.
int manova_parse(manova_model **slot, syntax_ctx *ctx, bool *replay)
{
    parse_save start;
    parse_ctx_save(tok(), &start);
    const char *t = tok_next(tok(), TOK_SEP_COMMAND);
    ctx->varlist_existing = 1;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW;
    ctx->by_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    if (!t[0] || name_is_syntax_word(t) || t[0] == '[') {
        if (std::strcmp(t, "=") == 0) {
            err_print("at least one dependent variable required\n");
            return 198;
        }
        if (est.est_state != 27) return err_report(301);
        *slot = manova_model_load(nullptr);
        if (!*slot) return err_report(909);
        *replay = true;
        parse_ctx_restore(tok(), &start);
        ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
        if (int rc = syntax_parse(tok(), ctx)) return rc;
        (*slot)->am.centre = 0;
        (*slot)->am.sstype = 1;
        return opt_report_leftover(tok(), ctx);
    }
    *slot = manova_model_new(nullptr);
    if (!*slot) return err_report(909);
    *replay = false;
    manova_model *m = *slot;
    while (t[0] && !name_is_syntax_word(t) && t[0] != '[') t = tok_next(tok(), TOK_SEP_COMMAND);
    if (std::strcmp(t, "=") != 0) {
        err_print("= required\n");
        return 198;
    }
    // The dependent variables, up to the "=".
    m->ndeps = 0;
    m->kept = 0;
    m->nobs = 0;
    parse_ctx_restore(tok(), &start);
    for (;;) {
        t = tok_next(tok(), TOK_SEP_COMMAND);
        if (std::strcmp(t, "=") == 0) break;
        const int v = varname_lookup_wild(t);
        if (v < 0) return -v;
        if (m->ndeps >= m->depcap || m->ndeps >= ksettings.matsize) return err_report(908);
        m->depvars[(size_t)m->ndeps] = v;
        m->ybar[(size_t)m->ndeps] = 0;
        ++m->ndeps;
    }
    if (tok()->token_start) *tok()->token_start = ' ';
    t = tok_next(tok(), TOK_SEP_COMMAND);
    if (m->ndeps == 0) {
        err_print("at least one dependent variable required\n");
        return 198;
    }
    if (std::strcmp(t, "/") == 0) {
        err_print("Invalid use of /\n");
        return 198;
    }
    parse_ctx_restore(tok(), &start);
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->fv_setting = 1;
    ctx->fv_slash = 1;
    // No time-series operators: the model's terms are named by their
    // variables alone, so L.x would be taken for x.
    ctx->tsops_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(tok(), ctx)) return rc;
    m->am.constant = opt_switch(tok(), ctx, "constant", 4, 1) == 1 ? 1 : 0;
    m->am.centre = 0;
    m->am.sstype = 1;
    return opt_report_leftover(tok(), ctx);
}

bool store_block(const char *name, uint32_t storage, const double *src, int64_t stride, int r0, int r1, int c0, int c1)
{
    return mat_store(name, storage, src, stride, r0, r1, c0, c1) != nullptr;
}

// Step 4: the matrices of the fit and the stored model.
int manova_fit_matrices(manova_model *m, syntax_ctx *ctx, double *A)
{
    const int64_t ms = ksettings.matsize;
    const int p = m->ndeps;
    xaccum_opts xo{};
    xo.reuse_marker = 1;
    xo.reserve_rows = 1;
    xo.constant = 1;
    xo.quiet_sumw = 1;
    // The base levels' indicators stay in the cross products (the sweep
    // still drops those columns), so that H L gives the estimable functions
    // of every term.
    const uint8_t kept_omitted = ctx->keep_omitted;
    ctx->keep_omitted = 1;
    // With a constant the cross products are those of the deviations from
    // the means (row 0 keeps the sums), whatever the columns' levels: in the
    // raw sums a response or a covariate away from zero loses digits, and
    // E and H with them, in proportion to its level. Without a constant
    // they are the raw sums.
    const bool deviation = m->am.constant != 0;
    xo.deviations = deviation ? 1 : 0;
    int rc = xpx_accum(ctx, &xo, A);
    ctx->keep_omitted = kept_omitted;
    if (rc != 0 && rc != 2000) return rc;
    m->nobs = A[0];
    eret_clear(0);
    if (rc == 2000) return 2000;
    const int v = xpx_column_count(ctx);
    const double N = A[0];
    int mm = v;
    const bool cons = m->am.constant != 0;
    if (cons) {
        for (int j = 0; j <= mm; ++j) {
            A[(mm + 1) * ms + j] = A[j];
            A[j * ms + mm + 1] = A[j];
        }
        A[(mm + 1) * ms + mm + 1] = N;
        ++mm;
    }
    const int k = mm - p;
    // Neither a term nor the constant: nothing to fit.
    if (k <= 0) return fit_failed(err_report(102));
    for (int i = 0; i < p; ++i) m->ybar[(size_t)i] = cons && N != 0 ? A[i + 1] / N : 0;
    const std::vector<std::string> deps = manova_dep_names(m);
    // "_bn": the constant of every equation.
    matst.matrix_class = MAT_CLASS_EST;
    ms_drop("_bn", MAT_EST_STRIPE_KIND, 0);
    ms_stripe *bn = ms_create("_bn", MAT_EST_STRIPE_KIND, p);
    if (!bn) return fit_failed(950);
    for (int i = 0; i < p; ++i)
        if (ms_append(bn, deps[(size_t)i].c_str(), 0, "", "_cons")) return fit_failed(950);
    // "mns", "xTy" and "Sigma", centred about the means with a constant.
    if (!store_block("mns", MAT_FULL, A, ms, 0, 0, p + 1, mm)) return fit_failed(950);
    std::vector<double> xty((size_t)k * p), sigma((size_t)p * p);
    for (int l = 0; l < k; ++l)
        for (int j = 0; j < p; ++j) {
            double x = A[(p + 1 + l) * ms + 1 + j];
            // Deviations are centred already. The constant's row holds the
            // raw sums, whose deviations from the means sum to 0: that 0 is
            // taken as it is, since the sum less N times the mean would
            // leave the rounding of a level far from zero, which the
            // constant's coefficient (near that level) carries into E.
            if (cons && deviation && p + 1 + l == mm) x = 0.0;
            else if (cons && !deviation) x -= m->ybar[(size_t)j] * A[p + 1 + l];
            xty[(size_t)l * p + j] = x;
        }
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) {
            double x = A[(1 + i) * ms + 1 + j];
            if (cons && !deviation) x -= m->ybar[(size_t)i] * N * m->ybar[(size_t)j];
            sigma[(size_t)i * p + j] = x;
        }
    if (!store_block("xTy", MAT_FULL, xty.data(), p, 0, k - 1, 0, p - 1)) return fit_failed(950);
    if (!store_block("Sigma", MAT_SYMMETRIC, sigma.data(), p, 0, p - 1, 0, p - 1)) return fit_failed(950);
    if (!store_block("VCE", MAT_SYMMETRIC, A, ms, p + 1, mm, p + 1, mm)) return fit_failed(950);
    // A term that another takes in whole leaves the design: its columns
    // are zeroed, so that the sweep drops them and the fit, the estimable
    // functions and every other term's test are those of the model without
    // it, however its variable is coded.
    std::vector<char> absorbed;
    if ((rc = absorbed_columns(m, ctx, p, v, k, cons, &absorbed))) return fit_failed(rc);
    for (int j = 0; j < k; ++j) {
        if (!absorbed[(size_t)j]) continue;
        const int c = p + 1 + j;
        for (int i = 0; i <= mm; ++i) A[(int64_t)i * ms + c] = A[(int64_t)c * ms + i] = 0.0;
    }
    // G, the generalized inverse of the design's cross products. In
    // deviation form the design block is inverted as it is and the
    // constant's row and column of the raw inverse follow from the means;
    // the centred block and the means are kept for the estimable functions.
    std::vector<double> centred, means;
    if (deviation) {
        const int d = k - 1;
        try {
            centred.resize((size_t)d * d);
            means.resize((size_t)d);
        } catch (...) {
            return fit_failed(err_report(909));
        }
        for (int i = 0; i < d; ++i) {
            means[(size_t)i] = A[p + 1 + i] / N;
            for (int j = 0; j < d; ++j) centred[(size_t)i * d + j] = A[(int64_t)(p + 1 + i) * ms + p + 1 + j];
        }
        for (int i = 0; i <= mm; ++i) A[(int64_t)i * ms + mm] = A[(int64_t)mm * ms + i] = 0.0;
        if ((rc = reg_center_xpx(ctx, 1, A, p, p + 1, mm - 1, 0, -1, 1))) return fit_failed(rc);
        neumaier_sum corner;
        for (int a = p + 1; a < mm; ++a) {
            neumaier_sum sum;
            for (int j = p + 1; j < mm; ++j)
                if (A[(int64_t)j * ms + j] != 0.0) sum.add((A[j] / N) * A[(int64_t)a * ms + j]);
            const double c = -sum.value();
            A[(int64_t)mm * ms + a] = A[(int64_t)a * ms + mm] = c;
            corner.add(-((A[a] / N) * c));
        }
        corner.add(1.0 / N);
        A[(int64_t)mm * ms + mm] = corner.value();
    } else if ((rc = reg_center_xpx(ctx, 1, A, p, p + 1, mm, cons ? 1 : 0, -1, 0))) {
        return fit_failed(rc);
    }
    matst.matrix_class = MAT_CLASS_E;
    if (!store_block("xpxinv", MAT_FULL, A, ms, p + 1, mm, p + 1, mm)) return fit_failed(950);
    matst.matrix_class = MAT_CLASS_EST;
    if (ctx->fvlist) ctx->fvlist->ignore_omitted = 0;
    const int last_design = cons ? mm - 1 : mm;
    int omitted = 0;
    for (int i = p + 1; i <= last_design; ++i)
        if (A[i * ms + i] == 0.0) {
            // A term taken in whole has a note of its own.
            if (!absorbed[(size_t)(i - p - 1)]) syn_note_omitted(ctx, i - 1, true, nullptr);
            ++omitted;
        }
    reg_vce_zero_dropped(A, p + 1, mm);
    if (interp.break_flag) return fit_failed(1);
    // The stripes of "xpxinv".
    ms_stripe *rs = ms_create_for_matrix("xpxinv", MAT_CLASS_E, 0, k);
    if (!rs) return fit_failed(950);
    if ((rc = syn_stripe_names(ctx, rs, nullptr, p, v, 1, cons ? 1 : 0))) return fit_failed(rc);
    for (int i = p + 1; i <= last_design; ++i) {
        if (A[i * ms + i] != 0.0 || i - p - 1 >= rs->nel) continue;
        ms_element *el = rs->heap[i - p - 1].h_el;
        if (el && !el->omit) {
            el->omit = 1;
            ++rs->nomit;
        }
    }
    if ((rc = ms_finalize_fv(rs))) return fit_failed(rc);
    rs->fvstate = 2;
    ms_stripe *cs = ms_create_for_matrix("xpxinv", MAT_CLASS_E, 1, k);
    if (!cs || ms_copy_range(cs, rs, 0, rs->nel, 0)) return fit_failed(950);
    cs->fvstate = 2;
    // The terms and cells.
    if ((rc = anova_terms_from_stripe(&m->am, rs, m->ndeps))) return fit_failed(rc);
    m->kept = m->am.constant + m->am.ncols - omitted;
    // B = G xTy and E = Sigma - xTy' B.
    std::vector<double> B((size_t)k * p), E((size_t)p * p);
    if ((rc = manova_coef_product(&A[(p + 1) * ms + p + 1], ms, k, xty.data(), p, p, B.data(), p)))
        return fit_failed(rc);
    matst.matrix_class = MAT_CLASS_E;
    if (!store_block("B", MAT_FULL, B.data(), p, 0, k - 1, 0, p - 1)) return fit_failed(950);
    ms_stripe *brs = ms_create_for_matrix("B", MAT_CLASS_E, 0, k);
    if (!brs || ms_copy_range(brs, rs, 0, rs->nel, 0)) return fit_failed(950);
    brs->fvstate = 2;
    if ((rc = manova_dep_stripe(m, "B", MAT_CLASS_E, 1))) return fit_failed(rc);
    if ((rc = manova_resid_sscp(sigma.data(), p, xty.data(), p, B.data(), p, k, p, E.data(), p))) return fit_failed(rc);
    matst.matrix_class = MAT_CLASS_E;
    if (!store_block("E", MAT_SYMMETRIC, E.data(), p, 0, p - 1, 0, p - 1)) return fit_failed(950);
    if ((rc = manova_dep_stripe(m, "E", MAT_CLASS_E, 0))) return fit_failed(rc);
    if ((rc = manova_dep_stripe(m, "E", MAT_CLASS_E, 1))) return fit_failed(rc);
    matst.matrix_class = MAT_CLASS_EST;
    if ((rc = deviation ? anova_lh_centered(k, centred.data(), means.data(), &A[(int64_t)(p + 1) * ms + p + 1], ms)
                        : anova_lh_product(k, A)))
        return fit_failed(rc);
    // "mvns": the model variables.
    ms_drop("mvns", MAT_EST_STRIPE_KIND, 0);
    ms_stripe *mv = ms_create("mvns", MAT_EST_STRIPE_KIND, m->am.nvars > 0 ? m->am.nvars : 1);
    if (!mv) return fit_failed(950);
    for (int32_t i = 0; i < m->am.nvars; ++i)
        if (ms_append(mv, nullptr, 0, "", est_var_name(m->am.vars[(size_t)i]))) return fit_failed(950);
    if (!manova_model_store(m, k)) return fit_failed(950);
    absorbed_notes(m);
    return interp.break_flag ? fit_failed(1) : 0;
}

// e(b) and e(V) from "B", "E" and "xpxinv", with the stripe "colnames".
int manova_post_b_v(manova_model *m)
{
    const int64_t ms = ksettings.matsize;
    const int p = m->ndeps;
    matst.matrix_class = MAT_CLASS_E;
    matrix_handle hB, hE, hX;
    if (!mat_lookup("B", &hB) || !mat_lookup("E", &hE) || !mat_lookup("xpxinv", &hX)) return 950;
    const int k = hB.rows;
    for (int j = 0; j < p; ++j)
        mat_put_el(&hB, k - 1, j, mat_el(&hB, k - 1, j) + m->ybar[(size_t)j]);
    if ((int64_t)k * p > ms) return err_report(908);
    if (hE.rows * (int64_t)hX.rows > ms || hE.cols * (int64_t)hX.cols > ms) return err_report(908);
    if (hE.rows * hX.rows != hE.cols * hX.cols) return 9328;
    const int kp = k * p;
    std::vector<double> b((size_t)kp), V((size_t)kp * kp);
    for (int j = 0; j < p; ++j)
        for (int i = 0; i < k; ++i) b[(size_t)j * k + i] = mat_el(&hB, i, j);
    const double dfr = m->nobs - m->kept;
    const double missing = 8.98846567431158e307;  // "."
    for (int a = 0; a < p; ++a)
        for (int c = 0; c < p; ++c) {
            const double s = mat_el(&hE, a, c) / dfr;
            const bool block_missing = !(s < missing);
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < k; ++j) {
                    const double g = mat_el(&hX, i, j);
                    V[(size_t)(a * k + i) * kp + c * k + j] = block_missing || !(g < missing) ? missing : s * g;
                }
        }
    matst.matrix_class = MAT_CLASS_EST;
    if (!store_block("_b", MAT_FULL, b.data(), kp, 0, 0, 0, kp - 1)) return 950;
    if (!store_block("VCE", MAT_SYMMETRIC, V.data(), kp, 0, kp - 1, 0, kp - 1)) return 950;
    if (m->am.constant)
        if (int rc = manova_post_centring(p, k, k - 1, hE, hX, dfr)) return rc;
    const ms_stripe *rs = ms_find_stripe("xpxinv", 28);
    if (!rs) return 950;
    ms_drop("colnames", MAT_EST_STRIPE_KIND, 0);
    ms_stripe *cn = ms_create("colnames", MAT_EST_STRIPE_KIND, kp);
    if (!cn) return 950;
    const std::vector<std::string> deps = manova_dep_names(m);
    for (int j = 0; j < p; ++j) {
        const int base = cn->nel;
        if (ms_copy_range(cn, rs, 0, rs->nel, 1)) return 950;
        for (int i = base; i < cn->nel; ++i)
            if (int rc = ms_set_equation(cn, i, deps[(size_t)j].c_str(), "", MS_NO_EQVALUE)) return rc;
    }
    cn->fvstate = 2;
    if (int rc = ms_fv_validate(cn)) return rc;
    return interp.break_flag ? 1 : 0;
}

// Step 6: the descriptive e() results of a fit.
int post_macros(const manova_model *m, syntax_ctx *ctx)
{
    if (m->am.nvars > 0) {
        std::string names;
        for (int32_t i = 0; i < m->am.nvars; ++i) {
            if (i) names += " ";
            names += est_var_name(m->am.vars[(size_t)i]);
        }
        if (int rc = eret_set_macro("indepvars", names.c_str(), -1)) return rc;
    }
    std::string deps;
    for (const std::string &d : manova_dep_names(m)) deps += (deps.empty() ? "" : " ") + d;
    if (int rc = eret_set_macro("depvar", deps.c_str(), -1)) return rc;
    est_post_weight_info(ctx);
    if (int rc = eret_set_macro("properties", "b V", -1)) return rc;
    ms_stripe *cn = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    if (cn)
        if (int rc = eret_fv_design_post(cn)) return -rc;
    if (int rc = eret_set_macro("estat_cmd", "manova_estat", -1)) return rc;
    if (int rc = eret_set_macro("predict", "manova_p", -1)) return rc;
    if (int rc = eret_set_macro("cmd", "manova", -1)) return rc;
    est.est_state = 27;
    est.est_fv_stripe_flag = ms_fv_any() ? 1 : 0;
    return 0;
}

int manova_cmd(manova_model **slot, syntax_ctx *ctx)
{
    result_clear_all();
    bool replay = false;
    if (int rc = manova_parse(slot, ctx, &replay)) return rc;
    manova_model *m = *slot;
    const int64_t ms = ksettings.matsize;
    std::vector<double> A, eig;
    try {
        A.assign((size_t)ms * (size_t)ms, 0.0);
        eig.assign((size_t)ms, 0.0);
    } catch (...) {
        return err_report(909);
    }
    if (!replay) {
        if (int rc = esample_ensure()) return rc;
        int rc = manova_fit_matrices(m, ctx, A.data());
        if (rc < 0) rc = 2000;
        if (rc) return rc;
        std::fill(A.begin(), A.end(), 0.0);
        if ((rc = manova_post_tests(m, eig.data(), A.data()))) return fit_failed(rc);
        if ((rc = manova_post_b_v(m))) return fit_failed(rc);
        rc = post_macros(m, ctx);
        if (rc < 0) return -rc;
        if (rc) return fit_failed(rc);
    }
    if (interp.break_flag) return 1;
    std::fill(A.begin(), A.end(), 0.0);
    return manova_table(m, A.data());
}

}  // namespace

int cmd_manova(int)
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    manova_model *slot = nullptr;
    const int rc = manova_cmd(&slot, ctx);
    manova_model_free(slot);
    return rc;
}
