// _anova10: the version-10 analysis of variance. It parses its own term
// list (variables joined by "*" or "|", "/" before an error term), passes
// once over the data to make the design's cells and their cross products,
// gives the categorical levels their codes, orders the design columns (the
// constant first, then the terms by their number of variables), solves the
// normal equations by a sweep generalized inverse, stores the model
// "anova" with the matrices and the fit record "regress", posts e() and
// shows the ANOVA table (with `regress`, the coefficient table). Without a
// term list it replays the version-10 results in memory.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/anova/anova10_cmd.h"
#include "kernel/estimation/anova/anova10_fit_steps.h"
#include "kernel/estimation/anova/anova10_labels.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova10_repeated.h"
#include "kernel/estimation/anova/anova10_table.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_products.h"
#include "kernel/estimation/frame/est_frame.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/regress/est_wald.h"
#include "kernel/estimation/regress/reg_display.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/estimation/results/eret_post.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_centred.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Missing values sit at 2^1023 and above. The tests are written as !(x < MISS), which turns away a
// NaN as well.
constexpr double MISS = 0x1p1023;

using namespace anova10_steps;

using model_ptr = std::unique_ptr<anova10_model, void (*)(anova10_model *)>;

// A model variable: its exact name, an unambiguous abbreviation or a "~"
// pattern naming one variable.
int lookup(const std::string &name) { return varname_lookup_wild(name.c_str()); }

// ---- the term list ------------------------------------------------------------------

int parse_terms(anova10_model *m)
{
    char *before;
    std::string t = next(&before);
    const int dep = lookup(t);
    if (dep <= 0) return -dep;
    m->depvar = dep;
    std::snprintf(m->depname, sizeof m->depname, "%s", est_var_name(dep));
    return anova10_parse_termlist(m);
}

}  // namespace

// Each pass of the outer loop reads one term: a "/" if there is one, a variable, then pairs of
// operator and variable until another token turns up. That token is handed back with
// parse_ctx_point, and the next() at the loop's end reads it again as the start of the next term.
// A list without terms gives 0.
int anova10_parse_termlist(anova10_model *m)
{
    char *before;
    std::string t = next(&before);
    if (t == "/") {
        err_print("Invalid use of /\n");
        return 198;
    }
    std::vector<std::vector<int32_t>> seen;
    while (!list_end(t)) {
        bool slash = false;
        if (t == "/") {
            t = next(&before);
            if (list_end(t)) {
                if (m->nterms > 0) anova_wr32(&m->terms[(size_t)anova10_term_at(m, m->nterms - 1) + 4], -1);
                parse_ctx_point(tok(), before);
                break;
            }
            slash = true;
        }
        std::vector<int32_t> vars;
        std::vector<uint8_t> ops;
        int v = lookup(t);
        if (v <= 0) return -v;
        vars.push_back(v);
        for (;;) {
            const std::string o = next(&before);
            if (o != "*" && o != "|") {
                parse_ctx_point(tok(), before);
                break;
            }
            // ops[i] joins vars[i] to vars[i + 1], and the 0 appended after the loop makes both
            // lists equally long: "a*b|c" gives three variables and the codes 1, 2, 0.
            ops.push_back(o == "*" ? 1 : 2);
            const std::string w = next(&before);
            if (list_end(w) || w == "*" || w == "|" || w == "/") return err_report(198);
            v = lookup(w);
            if (v <= 0) return -v;
            vars.push_back(v);
            if (vars.size() > (size_t)ANOVA_MAX_VARS) return err_report(145);
        }
        ops.push_back(0);
        // Repeats are judged on a sorted copy, so "a*b" and "b|a" count as the same term and give
        // 141. The term itself is added in the order typed.
        std::vector<int32_t> sorted = vars;
        std::sort(sorted.begin(), sorted.end());
        if (std::find(seen.begin(), seen.end(), sorted) != seen.end()) return err_report(141);
        seen.push_back(sorted);
        if (int rc = anova10_add_term(m, (int)vars.size(), vars.data(), ops.data(), slash)) return rc;
        t = next(&before);
    }
    return 0;
}

namespace {

// Reads the names of one option into dataset variable numbers.
int option_vars(syntax_ctx *ctx, const char *name, int min, std::vector<int32_t> *out, bool *given)
{
    // Names are appended to *out, which is not emptied first. *given tells whether the option held
    // text, which anova10_classify needs for the variables that no option names.
    std::vector<char> buf((size_t)mac_line_capacity());
    const char *txt = opt_string_arg(tok(), ctx, name, min, buf.data(), (int)buf.size(), 1 << 20);
    if (!txt) return 9710;
    *given = *txt != '\0';
    const std::string s = txt;
    for (size_t i = 0; i < s.size();) {
        while (i < s.size() && s[i] == ' ') ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ') ++j;
        if (j > i) {
            const int v = lookup(s.substr(i, j - i));
            if (v <= 0) return -v;
            out->push_back(v);
        }
        i = j;
    }
    return 0;
}

}  // namespace

// Settles each model variable's kind, 0 for categorical and 1 for continuous, where 2 means not
// yet decided. The term list must have been parsed first, since an option may only name variables
// of the model (142 otherwise). A variable named as both kinds gives 144.
int anova10_classify(anova10_model *m, syntax_ctx *ctx)
{
    std::vector<int32_t> cat, cont;
    bool has_cat = false, has_cont = false;
    if (int rc = option_vars(ctx, "category", 2, &cat, &has_cat)) return rc;
    if (!has_cat)
        if (int rc = option_vars(ctx, "class", 2, &cat, &has_cat)) return rc;
    if (int rc = option_vars(ctx, "continuous", 4, &cont, &has_cont)) return rc;
    auto pos = [m](int32_t v) {
        for (int32_t i = 0; i < m->nvars; ++i)
            if (m->vars[(size_t)i] == v) return i;
        return -1;
    };
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t v : pass == 0 ? cat : cont) {
            const int p = pos(v);
            if (p < 0) return err_report(142);
            const uint8_t want = pass == 0 ? 0 : 1;
            if (m->kinds[(size_t)p] != 2 && m->kinds[(size_t)p] != want) return err_report(144);
            m->kinds[(size_t)p] = want;
        }
    for (int32_t i = 0; i < m->nvars; ++i) {
        if (m->kinds[(size_t)i] != 2) continue;
        // A variable that no option names takes the kind opposite to the one option given: with
        // category(a) and the term a*x, x becomes continuous. With neither option it is
        // categorical, and with both it is an error.
        if (has_cat && has_cont) return err_report(143);
        m->kinds[(size_t)i] = has_cat ? 1 : 0;
    }
    for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t)) {
        const int nv = anova10_term_nv(m, t);
        bool cont_any = false;
        // A categorical variable may stand only once in a term (140), while x*x passes when x is
        // continuous. Byte 17 of the term's record then tells whether the term has a continuous
        // variable.
        for (int j = 0; j < nv; ++j) {
            const int32_t p = anova10_term_pos(m, t, j);
            if (m->kinds[(size_t)p] == 1) cont_any = true;
            else
                for (int k = j + 1; k < nv; ++k)
                    if (anova10_term_pos(m, t, k) == p) return err_report(140);
        }
        m->terms[(size_t)t + 17] = cont_any ? 1 : 0;
    }
    return 0;
}

// Writes each term's 0-based rank by number of variables at offset 8 of its record; the records
// stay where they are. The exchange sort does not keep ties in order: terms with 2, 2 and 1
// variables come out as third, second, first, so another sort routine could give other ranks.
void anova10_rank_terms(anova10_model *m)
{
    std::vector<int32_t> offs;
    for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t)) offs.push_back(t);
    for (size_t i = 0; i < offs.size(); ++i)
        for (size_t j = i + 1; j < offs.size(); ++j)
            if (anova10_term_nv(m, offs[j]) < anova10_term_nv(m, offs[i])) std::swap(offs[i], offs[j]);
    for (size_t i = 0; i < offs.size(); ++i) anova_wr32(&m->terms[(size_t)offs[i] + 8], (int32_t)i);
}

namespace {

// ---- the fit ------------------------------------------------------------------------------

struct fit_work {
    // Row and column 0 belong to the response, 1 to the constant and 2 up to m->ncols + 1 to the
    // design columns. The data pass fills the upper triangle and mirrors it at the end; later the
    // sweep overwrites the design block in place.
    std::vector<double> A;   // matsize x matsize cross products
    int64_t ms = 0;
    // Rows and columns are ordered as in A, but the stride is ncols + 2 instead of ms. It stays
    // empty unless the second data pass runs, and store_and_post then works from the raw sums.
    std::vector<double> centred;   // the design block about its means
    double &at(int64_t i, int64_t j) { return A[(size_t)(i * ms + j)]; }
};

// The data pass of the fit. With centred, after the cross products are
// formed and the columns numbered, a second pass instead fills *centred
// with the cross products of the design columns about their means (the
// constant first), from each observation's own deviations: a covariate
// whose mean is large against its spread keeps its digits, which the raw
// sums lose to cancellation.
int accumulate(anova10_model *m, syntax_ctx *ctx, fit_work *w, double *mean_w, std::vector<double> *centred = nullptr)
{
    const int64_t nobs = (int64_t)dsa_nobs(dsa_sys.cur);
    const int64_t first = ctx->first > 0 ? ctx->first : 1;
    const int64_t last = ctx->last > 0 && ctx->last <= nobs ? ctx->last : nobs;
    const bool weighted = ctx->has_weight && ctx->exp_expr;
    // An observation counts when the response and the model variables are present, the if
    // expression is not 0 (so a missing result counts as true) and the weight is positive and not
    // missing. The passes share this test, so that they see the same observations.
    auto usable = [&](int64_t i, double *wt) {
        *wt = 1;
        if (!(cell(m->depvar, i) < MISS)) return false;
        if (ctx->has_if && expr_eval_obs(ctx, ctx->if_expr, i) == 0) return false;
        for (int32_t k = 0; k < m->nvars; ++k)
            if (!(cell(m->vars[(size_t)k], i) < MISS)) return false;
        if (weighted) {
            *wt = expr_eval_obs(ctx, ctx->exp_expr, i);
            if (!(*wt > 0) || !(*wt < MISS)) return false;
        }
        return true;
    };
    double wt;
    // The second pass relies on the *mean_w and m->ybar that the first one left, so both calls
    // must get the same mean_w and model.
    if (!centred) {
        *mean_w = 1;
        if (weighted && m->aw_norm)
            if (int rc = mean_weight(first, last, usable, mean_w)) return rc;
    }
    // t scales an observation's products, and s is what it adds to the number of observations.
    // With aw_norm and *mean_w 3, a weight of 6 gives t 2 and s 1; without aw_norm the same weight
    // gives 6 for both.
    auto weights = [&](double x, double *t, double *s) {
        if (!weighted) *t = *s = 1;
        else if (m->aw_norm) *t = x / *mean_w, *s = 1;
        else *t = *s = x;
    };
    if (centred) {
        auto response = [m](int64_t i, int) { return cell(m->depvar, i) - m->ybar; };
        return centred_pass(m, 1, w, first, last, nobs, usable, weights, response, centred);
    }
    // Taking the mean off the response first keeps digits in its cross products when its level is
    // large, and store_and_post adds it back to the constant's coefficient. That needs a constant
    // to absorb it, so without one m->centre is switched off and m->ybar stays 0.
    if (m->constant && m->centre) {
        double sy = 0, ss = 0;
        for (int64_t i = first; i <= last; ++i) {
            if (broke()) return 1;
            if (!usable(i, &wt)) continue;
            double t, s;
            weights(wt, &t, &s);
            sy += t * cell(m->depvar, i);
            ss += s;
        }
        if (ss == 0) return 2000;
        m->ybar = sy / ss;
    } else {
        m->centre = 0;
    }
    auto add = [m](int32_t t, const float *vals) { return anova10_add_cell(m, t, vals); };
    auto fresh = [w](int32_t col) { return col >= w->ms ? err_report(146) : 0; };
    auto row = [&](int64_t i, double wt, size_t nt, const int32_t *cols, const double *prod) {
        double t, s;
        weights(wt, &t, &s);
        const double y = cell(m->depvar, i) - m->ybar;
        w->at(1, 1) += s;
        w->at(0, 1) += t * y;
        w->at(0, 0) += t * y * y;
        // An observation brings nt design columns, so only nt * (nt + 1) / 2 entries of the design
        // block change. min and max keep each one in the upper triangle whatever order the columns
        // come in: columns 4 and 2 add to (2, 4).
        for (size_t j = 0; j < nt; ++j) {
            const int32_t cj = cols[j];
            w->at(1, cj) += t * prod[j];
            w->at(0, cj) += t * prod[j] * y;
            for (size_t k = j; k < nt; ++k) {
                const int32_t ck = cols[k];
                w->at(std::min(cj, ck), std::max(cj, ck)) += t * prod[j] * prod[k];
            }
        }
    };
    if (int rc = walk_sample(m, first, last, nobs, usable, add, fresh, row)) return rc;
    // The full square is needed from here on: store_and_post reads the lower entry (1, 0) as the
    // response's sum, and nothing but this loop fills it.
    const int64_t n = m->ncols + 2;
    for (int64_t a = 0; a < n; ++a)
        for (int64_t b = a + 1; b < n; ++b) w->at(b, a) = w->at(a, b);
    if (w->at(1, 1) == 0) return 2000;
    if (w->at(1, 1) == 1) return 2001;
    return 0;
}

}  // namespace

// A level must have the same code in each term, so a variable's values are collected from the
// cells of all its terms before any code is set. The cells come from the data pass, and run()
// renumbers the columns only after the cells have been sorted here.
int anova10_code_levels(anova10_model *m)
{
    for (int32_t p = 0; p < m->nvars; ++p) {
        if (m->kinds[(size_t)p] == 1) continue;
        std::vector<float> lv;
        for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t))
            for (int j = 0; j < anova10_term_nv(m, t); ++j)
                if (anova10_term_pos(m, t, j) == p)
                    for (int32_t c = 0; c < anova10_term_ncells(m, t); ++c) lv.push_back(anova10_cell_value(m, t, c, j));
        std::sort(lv.begin(), lv.end());
        lv.erase(std::unique(lv.begin(), lv.end()), lv.end());
        // Levels that are all whole numbers from 1 to 99 serve as their own codes, so 1, 3, 7 stay
        // as they are. A single other value sends the whole variable to ranks: 0, 2.5, 10 become
        // 1, 2, 3.
        bool own = true;
        for (float x : lv) own = own && x >= 1 && x <= 99 && x == std::floor(x);
        for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t))
            for (int j = 0; j < anova10_term_nv(m, t); ++j)
                if (anova10_term_pos(m, t, j) == p)
                    for (int32_t c = 0; c < anova10_term_ncells(m, t); ++c) {
                        const float x = anova10_cell_value(m, t, c, j);
                        const int32_t code =
                            own ? (int32_t)x : (int32_t)(std::lower_bound(lv.begin(), lv.end(), x) - lv.begin()) + 1;
                        anova10_set_cell_code(m, t, c, j, code);
                    }
    }
    // Sorts each term's cells by their codes in ascending order, the first variable counting most.
    // The whole record of 4 + 8 * nv bytes (20 for two variables) changes place, so what belongs
    // to a cell moves together.
    for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t)) {
        const int nv = anova10_term_nv(m, t);
        const int32_t nc = anova10_term_ncells(m, t);
        const size_t bytes = (size_t)(4 + 8 * nv);
        auto less = [&](int32_t a, int32_t b) {
            for (int j = 0; j < nv; ++j) {
                const int32_t x = anova10_cell_code(m, t, a, j), y = anova10_cell_code(m, t, b, j);
                if (x != y) return y < x;   // b before a
            }
            return false;
        };
        std::vector<uint8_t> tmp(bytes);
        for (int32_t a = 0; a < nc; ++a)
            for (int32_t b = a + 1; b < nc; ++b)
                if (less(a, b)) {
                    uint8_t *pa = &m->terms[(size_t)anova10_cell_offset(m, t, a)];
                    uint8_t *pb = &m->terms[(size_t)anova10_cell_offset(m, t, b)];
                    std::memcpy(tmp.data(), pa, bytes);
                    std::memcpy(pa, pb, bytes);
                    std::memcpy(pb, tmp.data(), bytes);
                }
    }
    return interp.break_flag ? 1 : 0;
}

namespace {

// A compensated sum: c collects what each addition rounds away from the operand with the smaller
// binary exponent. For 1e16, 1, -1e16 the running sum ends at 0 and c at 1, so the result is 1,
// where plain addition gives 0.
double neumaier(const std::vector<double> &terms)
{
    double s = 0, c = 0;
    for (double p : terms) {
        const double t = s + p;
        int es, ep;
        std::frexp(s, &es);
        std::frexp(p, &ep);
        if (s == 0 ? false : es >= ep) c += (s - t) + p;
        else c += (p - t) + s;
        s = t;
    }
    return s + c;
}

int failed_store() { return interp.break_flag ? 1 : 950; }

int store_and_post(anova10_model *m, syntax_ctx *ctx, fit_work *w)
{
    const int64_t ms = w->ms;
    // h and l bound the design block in A, and f is its size. With a constant and three design
    // columns these are 1, 4 and 4; without the constant 2, 4 and 3.
    const int32_t h = m->constant ? 1 : 2, l = m->ncols + 1, f = l - h + 1;
    // The sums that the sweep of the block overwrites.
    const double n11 = w->at(1, 1), s10 = w->at(1, 0), s00 = w->at(0, 0);
    // With the cross products about the means: the design columns' means
    // (the constant's entry unused).
    const bool about_means = m->constant && !w->centred.empty();
    std::vector<double> colmean((size_t)f, 0.0);
    if (about_means)
        for (int i = 1; i < f; ++i) colmean[(size_t)i] = w->at(1, h + i) / n11;
    eret_clear(0);
    if (anova10_model_store(m)) return failed_store();
    matst.matrix_class = MAT_CLASS_EST;
    // L is only a holding place here: it keeps the cross products X'X through the sweep, which
    // overwrites them in A, and is replaced below by the inverse times X'X. mns and xTy are rows 1
    // and 0 of A over the same columns.
    if (!mat_store("mns", MAT_FULL, &w->A[(size_t)(1 * ms)], ms, 0, 0, h, l) ||
        !mat_store("xTy", MAT_FULL, &w->A[0], ms, 0, 0, h, l) ||
        !mat_store("L", MAT_FULL, w->A.data(), ms, h, l, h, l)) {
        eret_clear(0);
        return failed_store();
    }
    // sweep_cfg outlives this call, so it is put back before the return code is looked at; a
    // failed sweep then leaves the settings as they were.
    const sweep_settings saved = sweep_cfg;
    sweep_cfg.choose = 0;
    sweep_cfg.reltol = 1e-8;
    // With a constant the block is swept about the column means, so that a
    // covariate far from zero is not taken for a copy of the constant.
    int rc = m->constant ? anova_sweep_about_means(w->A.data(), ms, h, l, w->centred.empty() ? nullptr : w->centred.data())
                         : mat_invsym_sweep_stride(w->A.data(), ms, h, l, nullptr, -1);
    sweep_cfg = saved;
    if (rc) {
        eret_clear(0);
        return rc;
    }
    if (!mat_store("VCE", MAT_FULL, w->A.data(), ms, h, l, h, l)) {
        eret_clear(0);
        return failed_store();
    }
    // V is the generalized inverse that the sweep left and Lm the saved X'X. Their product P shows
    // which combinations of coefficients the data determine; with no column dropped it is the
    // identity, apart from rounding.
    std::vector<double> V((size_t)f * f), Lm((size_t)f * f), P((size_t)f * f);
    matrix_handle hv, hl;
    mat_lookup("VCE", &hv);
    mat_lookup("L", &hl);
    for (int i = 0; i < f; ++i)
        for (int j = 0; j < f; ++j) {
            V[(size_t)i * f + j] = mat_el(&hv, i, j);
            Lm[(size_t)i * f + j] = mat_el(&hl, i, j);
        }
    if ((rc = anova_matmul_par(P.data(), f, V.data(), f, Lm.data(), f, f))) return rc;
    if (about_means) {
        // G X'X from the centred block C: with the design X = Xc T, T = [1
        // m; 0 I], it is [1, m (I - H); 0, H] for H = G_ss C_ss, whose
        // entries the raw product formed as differences of a covariate's
        // level squared (and then snapped to the wrong integers).
        const int64_t cn = m->ncols + 2;
        std::vector<double> Hs((size_t)f * f, 0.0), acc;
        for (int i = 1; i < f; ++i)
            for (int j = 1; j < f; ++j) {
                acc.clear();
                for (int k = 1; k < f; ++k)
                    acc.push_back(V[(size_t)i * f + k] * w->centred[(size_t)((h + k) * cn + h + j)]);
                Hs[(size_t)i * f + j] = neumaier(acc);
            }
        for (int j = 0; j < f; ++j) P[(size_t)j] = j == 0 ? 1.0 : 0.0;
        for (int j = 1; j < f; ++j) {
            acc.clear();
            for (int i = 1; i < f; ++i)
                acc.push_back(colmean[(size_t)i] * ((i == j ? 1.0 : 0.0) - Hs[(size_t)i * f + j]));
            P[(size_t)j] = neumaier(acc);
        }
        for (int i = 1; i < f; ++i) {
            P[(size_t)i * f] = 0.0;
            for (int j = 1; j < f; ++j) P[(size_t)i * f + j] = Hs[(size_t)i * f + j];
        }
    }
    if ((rc = anova_snap_integers(P.data(), f, f - 1))) return rc;
    if (!mat_store("L", MAT_FULL, P.data(), f, 0, f - 1, 0, f - 1)) {
        eret_clear(0);
        return failed_store();
    }
    // The coefficients and the fit's statistics.
    matrix_handle hx;
    mat_lookup("xTy", &hx);
    std::vector<double> xty((size_t)f), b((size_t)f), pr;
    for (int i = 0; i < f; ++i) xty[(size_t)i] = mat_el(&hx, 0, i);
    // About the means the slopes are the centred inverse times the centred
    // cross products with the response, the constant its mean less the
    // means' share, and the fitted sum b'X'y the square of the response's
    // sum over N and b_s'S: no term of a covariate's level enters.
    if (about_means)
        for (int i = 0; i < f; ++i) xty[(size_t)i] = w->centred[(size_t)(h + i)];
    // About the means, index 0 is left out of these sums, since the constant's coefficient can
    // only be worked out once the slopes are known.
    const int k0 = about_means ? 1 : 0;
    int32_t zero = 0;
    for (int i = 0; i < f; ++i) {
        pr.clear();
        for (int k = k0; k < f; ++k) pr.push_back(V[(size_t)i * f + k] * xty[(size_t)k]);
        b[(size_t)i] = neumaier(pr);
        // A column that the sweep dropped as a combination of others has a zero on the diagonal of
        // V. With f 5 and two such columns the rank is 3.
        if (V[(size_t)i * f + i] == 0) ++zero;
    }
    if (about_means) {
        pr.assign(1, xty[0] / n11);
        for (int i = 1; i < f; ++i) pr.push_back(-colmean[(size_t)i] * b[(size_t)i]);
        b[0] = V[0] == 0 ? 0.0 : neumaier(pr);
    }
    pr.clear();
    if (about_means) pr.push_back(xty[0] * xty[0] / n11);
    for (int i = k0; i < f; ++i) pr.push_back(b[(size_t)i] * xty[(size_t)i]);
    const double g = neumaier(pr);
    const int32_t rank = f - zero;
    reg_results r{};
    r.sum_y = s10;
    r.yy = s00;
    const double Nf = n11;
    r.N = Nf;
    // Casting a double of 2^63 or more to int64_t is undefined, so counts from 9.2e18 up become
    // INT64_MAX.
    const int64_t N = Nf >= 9.2e18 ? INT64_MAX : (int64_t)Nf;
    // e takes the constant out of the degrees of freedom: N 20 and rank 4 give 19 total, 3 model
    // and 16 residual, against 20, 4 and 16 without a constant.
    const int e = m->constant ? 1 : 0;
    r.df_t = N - e;
    r.df_m = rank - e;
    r.df_r = N - rank;
    r.rank = rank;
    r.stepwise = -1;
    r.constant = m->constant;
    r.nonfw = ctx->has_weight && m->aw_norm ? 1 : 0;
    r.deviation = m->centre;
    std::snprintf(r.depvar, sizeof r.depvar, "%.128s", m->depname);
    // Without a constant the sums of squares are taken about zero. With one, c is the share of the
    // mean; it is close to 0 when accumulate has already centred the response.
    if (!m->constant) {
        r.tss = s00;
        r.rss = r.tss - g;
        r.mss = g;
    } else {
        const double c = s10 * s10 / Nf;
        r.rss = s00 - g;
        r.tss = s00 - c;
        r.mss = g - c;
    }
    // Rounding can leave a perfect fit with a slightly negative residual sum. It is then set to 0
    // and the whole total goes to the model, so that mss + rss still equals tss.
    if (r.rss < 0) {
        r.rss = 0;
        r.mss = r.tss;
    }
    if (r.mss < 0) r.mss = 0;
    r.mse = r.df_r > 0 ? r.rss / (double)r.df_r : 0;
    // Puts back the mean that accumulate took off, which must happen before _b is stored. No test
    // for a constant is needed, because m->ybar is 0 when there is none.
    b[0] += m->ybar;
    r.r2 = r.tss > 0 ? 1 - r.rss / r.tss : MISS;
    if (r.r2 < 0) r.r2 = MISS;
    r.F = r.mse > 0 && r.df_m > 0 ? r.mss / r.df_m / r.mse : MISS;
    r.r2_a = r.r2 < MISS && r.df_r > 0 ? 1 - (1 - r.r2) * (double)(N - e) / (double)r.df_r : MISS;
    if (!mat_store("_b", MAT_FULL, b.data(), f, 0, 0, 0, f - 1)) {
        eret_clear(0);
        return failed_store();
    }
    // The leverage after the fit is formed about the means the block was
    // swept about.
    if (m->constant)
        if ((rc = est_centring_post_about_means(1, f, 0, V.data(), f, nullptr))) {
            eret_clear(0);
            return rc == 909 ? err_report(909) : failed_store();
        }
    if ((rc = reg_results_put(&r, f))) return rc;
    reg_results_to_legacy(&r);
    est_post_weight_info(ctx);
    const double Npost = (double)N;
    const std::pair<const char *, double> scalars[] = {
        {"N", Npost}, {"df_m", (double)r.df_m}, {"df_r", (double)r.df_r}, {"F", r.F}, {"r2", r.r2},
        {"rmse", r.mse < 0 ? MISS : std::sqrt(r.mse)}, {"mss", r.mss}, {"rss", r.rss}, {"r2_a", r.r2_a}};
    for (const auto &[name, value] : scalars) eret_set_scalar(name, value, -1);
    eret_set_macro("estat_cmd", "anova_estat", -1);
    eret_set_macro("model", "ols", -1);
    eret_set_macro("predict", "regres_p", -1);
    const double l2pi = std::log(2 * M_PI);
    // The Gaussian log likelihood at its maximum: N 10 and rss 10 give -5 * (1.8379 + 0 + 1),
    // about -14.19. A zero rss posts no "ll", as its logarithm would be infinite. "ll_0" puts mss
    // + rss in the place of rss, the residual sum of a model with the constant alone.
    if (r.rss > 0 && r.rss < MISS) eret_set_scalar("ll", -0.5 * Npost * (l2pi + std::log(r.rss / Npost) + 1), -1);
    if (m->constant && r.rss < MISS && r.mss < MISS && r.mss + r.rss > 0)
        eret_set_scalar("ll_0", -0.5 * Npost * (l2pi + std::log((r.mss + r.rss) / Npost) + 1), -1);
    return 0;
}

// Runs after store_and_post, whose results it completes. f must be the number of coefficients in
// _b, since the "colnames" stripe gets one entry for each, plainly c1 up to cf. The state 2 set at
// the end is what run() looks for before it replays.
int post_rest(anova10_model *m, int32_t f)
{
    if (int rc = anova10_table(m, 0)) return rc;
    std::string names;
    for (int32_t i = 0; i < m->nvars; ++i) {
        if (i) names += " ";
        names += est_var_name(m->vars[(size_t)i]);
    }
    if (!names.empty()) eret_set_macro("varnames", names.c_str(), -1);
    eret_set_macro("properties", "b_nonames V_nonames", -1);
    ms_drop("colnames", MAT_EST_STRIPE_KIND, 0);
    ms_stripe *cn = ms_create("colnames", MAT_EST_STRIPE_KIND, f);
    if (!cn) return 950;
    for (int32_t j = 1; j <= f; ++j)
        if (ms_append(cn, nullptr, 0, "", ("c" + std::to_string(j)).c_str())) return 950;
    if (int rc = est_post_cmd("anova", m->depname)) return rc;
    est.est_state = 2;
    est.est_fv_stripe_flag = 0;
    if (!m->cmdline.empty()) eret_set_macro("cmdline", m->cmdline.c_str(), -1);
    return 0;
}

}  // namespace

// Shows the codes beside the values they stand for, so a fit must have run anova10_code_levels
// first. While fitting, names come from the dataset; on a replay they come from the stored stripe,
// since the data in memory may have changed. Without a categorical variable nothing is printed.
int anova10_level_listing(const anova10_model *m, bool fitting, const char *stripe)
{
    bool any = false;
    for (int32_t p = 0; p < m->nvars; ++p) any = any || m->kinds[(size_t)p] != 1;
    if (!any) return 0;
    const ms_stripe *vn = ms_find_stripe(stripe, MAT_EST_STRIPE_KIND);
    std::string s = "\n  Factor        Value          Value          Value          Value\n  {hline 72}";
    disp_kmcl_at(1, s);
    for (int32_t p = 0; p < m->nvars; ++p) {
        if (m->kinds[(size_t)p] == 1) continue;
        // A level turns up once for each cell that has it, in each term with the variable; sorting
        // and unique leave one pair per level, ordered by code.
        std::vector<std::pair<int32_t, float>> lv;
        for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t))
            for (int j = 0; j < anova10_term_nv(m, t); ++j)
                if (anova10_term_pos(m, t, j) == p)
                    for (int32_t c = 0; c < anova10_term_ncells(m, t); ++c)
                        lv.emplace_back(anova10_cell_code(m, t, c, j), anova10_cell_value(m, t, c, j));
        std::sort(lv.begin(), lv.end());
        lv.erase(std::unique(lv.begin(), lv.end()), lv.end());
        const std::string full = fitting ? std::string(est_var_name(m->vars[(size_t)p])) : anova_var_name(vn, p);
        std::string name = name_abbrev_display(full.c_str(), 11);
        std::string line = "\n  " + name + std::string((size_t)std::max(0, 13 - (int)name.size()), ' ');
        int k = 0;
        for (const auto &[code, value] : lv) {
            // After four levels a new line starts. Its indent of 15 is the two leading blanks plus
            // the 13 columns of the name, so the codes line up under the first one.
            if (k > 0 && k % 4 == 0) line += "\n" + std::string(15, ' ');
            char b[16];
            std::snprintf(b, sizeof b, "%2d ", code);
            std::string v = dfmt_number("%9.0g", value, 0);
            v.erase(0, v.find_first_not_of(' '));
            line += b + v + std::string((size_t)std::max(0, 12 - (int)v.size()), ' ');
            ++k;
        }
        disp_kmcl_at(1, line);
        if (broke()) return 1;
    }
    disp_kmcl_at(1, "\n");
    return 0;
}

namespace {

int run()
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    // A fit goes over the term list twice. The first time only its end is sought, so that
    // syntax_parse can read the weight, if, in and options behind it; then the parser returns to
    // start and parse_terms reads the list itself.
    char *start = tok()->position;
    char *before;
    std::string t = next(&before);
    const bool fit = !list_end(t) && t != "/";
    model_ptr m(nullptr, anova10_model_free);
    if (!fit) {
        if (est.est_state == 26) {
            err_print("_anova10 only replays an anova created under version control with version<11\n");
            return 301;
        }
        if (est.est_state != 2) return err_report(301);
        m.reset(anova10_model_load(nullptr));
        if (!m) return err_report(909);
        parse_ctx_point(tok(), before);
    } else {
        m.reset(anova10_model_new(nullptr));
        if (!m) return err_report(909);
        const char *args = start ? start : "";
        while (*args == ' ') ++args;
        m->cmdline = std::string("anova ") + args;
        while (!list_end(t)) t = next(&before);
        parse_ctx_point(tok(), before);
    }
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = fit ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW;
    ctx->if_setting = fit ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    ctx->in_setting = fit ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    ctx->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok(), ctx)) return rc;
    anova_repeated_opts ro;
    if (fit) {
        // Trim the command line's trailing blanks.
        while (!m->cmdline.empty() && m->cmdline.back() == ' ') m->cmdline.pop_back();
        parse_ctx_point(tok(), start);
        if (int rc = parse_terms(m.get())) return rc;
        if (int rc = anova10_classify(m.get(), ctx)) return rc;
        const bool aweighted = ctx->has_weight && opt_scale_switch(tok(), ctx, "scale", 2) == 1;
        if (int rc = anova10_parse_repeated(tok(), ctx, m.get(), &ro, aweighted)) return rc;
        anova10_rank_terms(m.get());
        if (int rc = anova10_parse_bse(tok(), ctx, m.get(), &ro)) return rc;
        // This is 1 without weights too, so code that reads aw_norm must also ask whether there is
        // a weight, as accumulate and store_and_post do.
        m->aw_norm = !ctx->has_weight || aweighted ? 1 : 0;
        m->constant = opt_switch(tok(), ctx, "constant", 4, 1) == 1 ? 1 : 0;
    }
    char lbuf[140] = "";
    if (!opt_string_arg_raw(tok(), ctx, "level", 1, lbuf, sizeof lbuf)) return 9710;
    double level = 0;  // 0: the cilevel setting
    if (lbuf[0])
        if (int rc = level_parse(&level, lbuf, true)) return rc;
    const bool partial = opt_switch(tok(), ctx, "partial", 1, 0) == 1;
    const bool sequential = opt_switch(tok(), ctx, "sequential", 2, 0) == 1;
    // partial wins when both are given. The type is set on a replay as well, whatever the loaded
    // model carried.
    m->sstype = sequential && !partial ? 2 : 1;
    m->centre = opt_switch(tok(), ctx, "dev", 3, 1) == 1 ? 1 : 0;
    // accumulate subtracts m->ybar whether or not it has centred the response, so it has to start
    // at 0.
    m->ybar = 0;
    bool output = opt_switch(tok(), ctx, "output", 1, 1) == 1;
    bool regress = opt_switch(tok(), ctx, "regress", 1, 0) == 1;
    bool anova = opt_switch(tok(), ctx, "anova", 2, regress ? 0 : 1) == 1;
    bool detail = opt_switch(tok(), ctx, "detail", 1, 0) == 1;
    if (!output) regress = anova = detail = false;
    if (int rc = opt_report_leftover(tok(), ctx)) return rc;
    if (fit) {
        if (int rc = esample_ensure()) return rc;
        fit_work w;
        w.ms = ksettings.matsize;
        // The response and the constant take rows 0 and 1 of A, which leaves room for ms - 2
        // design columns. This refuses early what is plainly too large; accumulate checks the
        // actual column numbers.
        if (m->nvars >= w.ms - 1 || m->nterms >= w.ms - 1) return err_report(146);
        try {
            w.A.assign((size_t)(w.ms * w.ms), 0.0);
        } catch (...) {
            return err_report(909);
        }
        double mean_w = 1;
        int rc = accumulate(m.get(), ctx, &w, &mean_w);
        // With no observation or just one the error is shown and e() cleared, but when by_phase is
        // not 0 the command answers 0, so the error is not passed on.
        if (rc == 2000 || rc == 2001) {
            err_report(rc);
            eret_clear(0);
            return interp.by_phase != 0 ? 0 : rc;
        }
        if (rc) return rc;
        if ((rc = anova10_code_levels(m.get()))) return rc;
        if (detail && (rc = anova10_level_listing(m.get(), true, "vn"))) return rc;
        // The order matters: levels are coded from the cells that the data pass found, then the
        // columns get their final numbers, and only then can the second pass fill w.centred, which
        // is indexed by those numbers. It runs only for a model with a constant and a continuous
        // variable.
        if ((rc = renumber_columns(m.get(), 1, &w))) return rc;
        if (m->constant && has_continuous(m.get()) && (rc = accumulate(m.get(), ctx, &w, &mean_w, &w.centred)))
            return rc;
        if ((rc = store_and_post(m.get(), ctx, &w))) return rc;
        if ((rc = post_rest(m.get(), m->constant + m->ncols))) return rc;
        // This step comes after the fit has been posted, so a failure here also has to withdraw
        // those results.
        if (ro.n > 0)
            if ((rc = anova10_repeated(m.get(), &ro, ctx))) {
                eret_clear(0);
                return rc;
            }
    } else {
        if (detail)
            if (int rc = anova10_level_listing(m.get(), false, "vn")) return rc;
    }
    if (regress) {
        // The coefficient table's intervals at the level asked for.
        const est_frame_level_scope at_level(level);
        if (int rc = reg_replay(ctx, false, true, nullptr, nullptr)) return rc;
    }
    if (anova) return anova10_table(m.get(), 1);
    return interp.break_flag ? 1 : 0;
}

}  // namespace

int cmd_anova10(int) { return run(); }
