// _manova10: the version-10 multivariate analysis of variance. It reads the
// dependent variables before "=" and the version-10 term list after it,
// passes over the data making the design's cells and the cross products
// of the responses, the constant and the cells, codes the levels, orders
// the columns (the constant first, then the terms by their number of
// variables), inverts the design block by a sweep, stores the model
// "manova" with the matrices, runs the multivariate tests, posts e() and
// shows the MANOVA table. Without a variable list it replays the
// version-10 results in memory.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/anova/anova10_cmd.h"
#include "kernel/estimation/anova/anova10_fit_steps.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_products.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_fit_kernels.h"
#include "kernel/estimation/manova/manova_post.h"
#include "kernel/estimation/manova/manova_table.h"
#include "kernel/estimation/results/eret_post.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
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
#include "kernel/interp/core/break_poll.h"

namespace {

// Values at or above this bound count as missing. The tests below are written as !(x < MISS) and
// not as x >= MISS, because a NaN fails every comparison and so is caught as missing too.
constexpr double MISS = 0x1p1023;

using namespace anova10_steps;

using model_ptr = std::unique_ptr<manova10_model, void (*)(manova10_model *)>;

// Every failure after the old results are cleared goes through here, so that a fit that stops
// halfway leaves no partly posted e() behind. A pending Break takes precedence over the caller's
// code and gives 1.
int fit_failed(int rc)
{
    eret_clear(0);
    return interp.break_flag ? 1 : rc;
}

// The dependent variables up to "=" and the terms after it.
int parse_model(manova10_model *m)
{
    // Reads from the parser's present position, so run() must first set it back to the start of
    // the command. The names are gathered in a local list because the capacity of the model's
    // arrays can only be checked once their number is known. A negative lookup result is an error
    // code with its sign turned.
    char *before;
    std::string t;
    std::vector<int32_t> deps;
    for (;;) {
        t = next(&before);
        if (t == "=" || list_end(t)) break;
        const int v = varname_lookup_wild(t.c_str());
        if (v <= 0) return -v;
        deps.push_back(v);
    }
    if (deps.empty()) {
        err_print("at least one dependent variable required\n");
        return 198;
    }
    if ((int64_t)deps.size() > ksettings.matsize || (int64_t)deps.size() > m->depcap) return err_report(908);
    m->ndeps = (int32_t)deps.size();
    // The means start at 0 and stay there unless the fit centres the responses, so the later code
    // can subtract ybar without asking whether centring is on.
    for (size_t i = 0; i < deps.size(); ++i) {
        m->depvars[i] = deps[i];
        m->ybar[i] = 0;
    }
    if (int rc = anova10_parse_termlist(&m->am)) return rc;
    if (m->am.nterms == 0) {
        err_print("at least one independent variable required\n");
        return 198;
    }
    return 0;
}

// The working storage of one fit, in two layouts. A is row-major with stride ms, whatever the size
// of the design; centred is packed with the used size, p + 1 + ncols, as its stride. An empty
// centred tells fit_matrices to work from the raw products.
struct fit_work {
    std::vector<double> A;  // matsize x matsize cross products
    int64_t ms = 0;
    std::vector<double> centred;  // the design block about its means
    double &at(int64_t i, int64_t j) { return A[(size_t)(i * ms + j)]; }
};

// The cross products: the responses at 0 .. p - 1, the constant at p and
// design column j (in-memory col 2 + j) at p + 1 + j.
// With centred, after the cross products are formed and numbered, a second
// pass instead fills *centred with the design block about its means
// (centred_pass), with the mean weight *mean_w of the first pass.
int accumulate(manova10_model *m, syntax_ctx *ctx, fit_work *w, double *mean_w, std::vector<double> *centred = nullptr)
{
    anova10_model *a = &m->am;
    const int p = m->ndeps;
    // The size is checked before the first write into A: the responses, the constant and at least
    // one column for each variable or term must fit below matsize. The number of cells is not
    // known yet, so fresh repeats the check for each new column.
    if (p + a->nvars + 1 >= w->ms || p + a->nterms + 1 >= w->ms) return err_report(146);
    const int64_t nobs = (int64_t)dsa_nobs(dsa_sys.cur);
    // An unset bound (0) or an upper bound past the data falls back to the whole data set, so with
    // 100 observations first = 0 and last = 250 give 1 to 100.
    const int64_t first = ctx->first > 0 ? ctx->first : 1;
    const int64_t last = ctx->last > 0 && ctx->last <= nobs ? ctx->last : nobs;
    const bool weighted = ctx->has_weight && ctx->exp_expr;
    // Decides whether observation i is in the sample and gives its weight. The weight expression
    // is evaluated last, for observations that passed all other tests; a zero, negative, missing
    // or NaN weight drops the observation. Both passes use this same test, so they run over the
    // same sample.
    auto usable = [&](int64_t i, double *wt) {
        *wt = 1;
        for (int j = 0; j < p; ++j)
            if (!(cell(m->depvars[(size_t)j], i) < MISS)) return false;
        if (ctx->has_if && expr_eval_obs(ctx, ctx->if_expr, i) == 0) return false;
        for (int32_t k = 0; k < a->nvars; ++k)
            if (!(cell(a->vars[(size_t)k], i) < MISS)) return false;
        if (weighted) {
            *wt = expr_eval_obs(ctx, ctx->exp_expr, i);
            if (!(*wt > 0) || !(*wt < MISS)) return false;
        }
        return true;
    };
    double wt;
    // The mean weight is found on the first pass only. The caller keeps it and hands it back for
    // the centred pass, so that both passes scale the weights alike.
    if (!centred) {
        *mean_w = 1;
        if (weighted && a->aw_norm)
            if (int rc = mean_weight(first, last, usable, mean_w)) return rc;
    }
    // om multiplies the sums of products and mu counts observations. Weights 1 and 3 with aw_norm
    // have mean 2, giving om 0.5 and 1.5 with mu 1 each, a count of 2; without aw_norm they enter
    // as they are and the count is 4.
    auto weights = [&](double x, double *om, double *mu) {
        if (!weighted) *om = *mu = 1;
        else if (a->aw_norm) *om = x / *mean_w, *mu = 1;
        else *om = *mu = x;
    };
    // The second pass leaves here, before the code that recomputes ybar and clears A. It therefore
    // takes its deviations about the ybar of the first pass, and the raw products stay as they
    // were for fit_matrices.
    if (centred) {
        auto response = [m](int64_t i, int r) { return cell(m->depvars[(size_t)r], i) - m->ybar[(size_t)r]; };
        return centred_pass(a, p, w, first, last, nobs, usable, weights, response, centred);
    }
    // Centring the responses needs a constant: post_b_v gives the means back through the
    // constant's row of B, and without that row they would be lost from the coefficients.
    if (!a->constant) a->centre = 0;
    if (a->centre) {
        std::vector<double> sy((size_t)p, 0.0);
        double ss = 0;
        // The responses' weighted means need a pass of their own, since the products below are
        // formed from deviations about them. Usable weights are positive, so a zero sum means that
        // no observation qualified.
        for (int64_t i = first; i <= last; ++i) {
            if (broke()) return 1;
            if (!usable(i, &wt)) continue;
            double om, mu;
            weights(wt, &om, &mu);
            for (int j = 0; j < p; ++j) sy[(size_t)j] += om * cell(m->depvars[(size_t)j], i);
            ss += om;
        }
        if (ss == 0) return 2000;
        for (int j = 0; j < p; ++j) m->ybar[(size_t)j] = sy[(size_t)j] / ss;
    }
    // Only the corner of the responses and the constant is cleared here; the design columns are
    // cleared one at a time by fresh when the walk creates them.
    for (int64_t i = 0; i <= p; ++i)
        for (int64_t j = 0; j <= p; ++j) w->at(i, j) = 0;
    std::vector<double> y((size_t)p);
    auto add = [m](int32_t t, const float *vals) { return manova10_add_cell(m, t, vals); };
    // Prepares the row and column of a new cell up to its diagonal. Column numbers in memory start
    // at 2, so with p = 2 column 2 lands at index 3, after the responses at 0 and 1 and the
    // constant at 2.
    auto fresh = [w, p](int32_t col) {
        const int64_t c = col + p - 1;
        if (c >= w->ms) return err_report(146);
        for (int64_t r = 0; r <= c; ++r) w->at(r, c) = w->at(c, r) = 0;
        return 0;
    };
    // Design column col sits at index col + p - 1.
    auto row = [&](int64_t i, double wt, size_t nt, const int32_t *cols, const double *prod) {
        // Adds one observation, with its nt design columns and their values, to the upper triangle
        // only. The constant's diagonal takes mu while all other sums take om, so that this cell
        // is the number of observations under either kind of weight.
        double om, mu;
        weights(wt, &om, &mu);
        for (int j = 0; j < p; ++j) y[(size_t)j] = cell(m->depvars[(size_t)j], i) - m->ybar[(size_t)j];
        w->at(p, p) += mu;
        for (int r = 0; r < p; ++r) {
            for (int c = r; c < p; ++c) w->at(r, c) += om * y[(size_t)r] * y[(size_t)c];
            w->at(r, p) += om * y[(size_t)r];
        }
        for (size_t j = 0; j < nt; ++j) {
            const int64_t cj = cols[j] + p - 1;
            w->at(p, cj) += om * prod[j];
            for (int r = 0; r < p; ++r) w->at(r, cj) += om * prod[j] * y[(size_t)r];
            for (size_t k = j; k < nt; ++k) {
                const int64_t ck = cols[k] + p - 1;
                // The columns of an observation need not come in ascending order, so the pair is
                // sorted to stay in the upper triangle: with p = 2, columns 5 and 3 have indexes 6
                // and 4 and go to cell (4, 6).
                w->at(std::min(cj, ck), std::max(cj, ck)) += om * prod[j] * prod[k];
            }
        }
    };
    if (int rc = walk_sample(a, first, last, nobs, usable, add, fresh, row)) return rc;
    const int64_t n = p + 1 + a->ncols;
    // Fills the lower triangle from the upper one. fit_matrices reads the design-by-response block
    // from below the diagonal, so it needs the full matrix.
    for (int64_t r = 0; r < n; ++r)
        for (int64_t c = r + 1; c < n; ++c) w->at(c, r) = w->at(r, c);
    // The constant's diagonal is accumulated even when the model has no constant, so the count can
    // be read here in both cases. With frequency weights it is the sum of the weights.
    m->nobs = w->at(p, p);
    if (m->nobs == 0) return 2000;
    if (m->nobs == 1) return 2001;
    return 0;
}

bool store(const char *name, uint32_t storage, const double *src, int64_t stride, int r0, int r1, int c0, int c1)
{
    return mat_store(name, storage, src, stride, r0, r1, c0, c1) != nullptr;
}

// Row and column stripes of a class-27 matrix: the dependent variables'
// names, or defaults with the prefix.
int dep_stripe(const manova10_model *m, const char *name, int which)
{
    ms_stripe *s = ms_create_for_matrix(name, MAT_CLASS_E, which, m->ndeps);
    if (!s) return 950;
    for (const std::string &d : manova10_dep_names(m))
        if (ms_append(s, nullptr, 0, "", d.c_str())) return 950;
    return 0;
}

// The stripes, the stored model and the matrices of the fit.
int fit_matrices(manova10_model *m, fit_work *w)
{
    anova10_model *a = &m->am;
    const int p = m->ndeps;
    const int64_t ms = w->ms;
    const int k = a->constant + a->ncols;
    // f and l bound the design block in A. With a constant it starts at index p; without one it
    // starts at p + 1 and steps over the count held at p. For p = 2 and 3 columns the block is 2
    // to 5 or 3 to 5.
    const int f = p + 1 - a->constant, l = p + a->ncols;
    eret_clear(0);
    matst.matrix_class = MAT_CLASS_EST;
    ms_drop("mvn", MAT_EST_STRIPE_KIND, 0);
    ms_stripe *mv = ms_create("mvn", MAT_EST_STRIPE_KIND, a->nvars > 0 ? a->nvars : 1);
    if (!mv) return fit_failed(950);
    for (int32_t i = 0; i < a->nvars; ++i)
        if (ms_append(mv, nullptr, 0, "", est_var_name(a->vars[(size_t)i]))) return fit_failed(950);
    const std::vector<std::string> deps = manova10_dep_names(m);
    ms_drop("_bn", MAT_EST_STRIPE_KIND, 0);
    ms_stripe *bn = ms_create("_bn", MAT_EST_STRIPE_KIND, p);
    if (!bn) return fit_failed(950);
    for (int i = 0; i < p; ++i)
        if (ms_append(bn, deps[(size_t)i].c_str(), 0, "", "_cons")) return fit_failed(950);
    if (!manova10_model_store(m, k)) return fit_failed(950);
    matst.matrix_class = MAT_CLASS_EST;
    // These matrices must be stored before the sweep, which overwrites the design block of A in
    // place. "mL" holds the raw X'X only for now and is replaced further down by the estimable
    // functions.
    if (!store("mns", MAT_FULL, &w->A[(size_t)(p * ms)], ms, 0, 0, f, l) ||
        !store("xTy", MAT_FULL, w->A.data(), ms, f, l, 0, p - 1) ||
        !store("Sigma", MAT_SYMMETRIC, w->A.data(), ms, 0, p - 1, 0, p - 1) ||
        !store("mL", MAT_FULL, w->A.data(), ms, f, l, f, l))
        return fit_failed(950);
    // Copies of the blocks as they stand before the sweep; the products with the inverse below
    // need the original values.
    std::vector<double> xty((size_t)k * p), sigma((size_t)p * p), XX((size_t)k * k);
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < p; ++j) xty[(size_t)i * p + j] = w->at(f + i, j);
        for (int j = 0; j < k; ++j) XX[(size_t)i * k + j] = w->at(f + i, f + j);
    }
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) sigma[(size_t)i * p + j] = w->at(i, j);
    // With the cross products about the means (a constant): the design
    // columns' means, N, and the centred products with the responses (row
    // 0 their sums), as the version-10 anova takes them.
    const bool about_means = a->constant && !w->centred.empty();
    // The stride of centred, which uses the same row and column numbers as A but is packed to the
    // used size. Reading it with stride ms would pick the wrong cells.
    const int64_t cn = l + 1;
    // This is the number of observations only when the block starts with the constant; it is used
    // only under about_means, which requires one.
    const double N = w->at(f, f);
    std::vector<double> colmean((size_t)k, 0.0), xtyc;
    if (about_means) {
        xtyc.assign((size_t)k * p, 0.0);
        for (int i = 1; i < k; ++i) colmean[(size_t)i] = w->at(f, f + i) / N;
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < p; ++j) xtyc[(size_t)i * p + j] = w->centred[(size_t)(j * cn + f + i)];
    }
    // The sweep settings are global, so they are saved here and put back before the return code is
    // looked at. A failed sweep then cannot leave this tolerance in force for later commands.
    const sweep_settings saved = sweep_cfg;
    sweep_cfg.choose = 0;
    sweep_cfg.reltol = 1e-8;
    // With a constant the block is swept about the column means, so that a
    // covariate far from zero is not taken for a copy of the constant.
    int rc = a->constant ? anova_sweep_about_means(w->A.data(), ms, f, l, w->centred.empty() ? nullptr : w->centred.data())
                         : mat_invsym_sweep_stride(w->A.data(), ms, f, l, nullptr, -1);
    sweep_cfg = saved;
    if (rc) return fit_failed(rc);
    std::vector<double> G((size_t)k * k);
    int zero = 0;
    // A column dropped by the sweep is recognised by a zero on the diagonal of the inverse. A
    // constant and a three-level factor give k = 4 with one column dropped, so kept is 3, and
    // post_b_v has N - 3 residual degrees of freedom.
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) G[(size_t)i * k + j] = w->at(f + i, f + j);
        if (G[(size_t)i * k + i] == 0) ++zero;
    }
    m->kept = k - zero;
    matst.matrix_class = MAT_CLASS_E;
    if (!store("xpxinv", MAT_FULL, G.data(), k, 0, k - 1, 0, k - 1)) return fit_failed(950);
    rc = ms_set_default("xpxinv", MAT_CLASS_E, 0, "r");
    if (!rc) rc = ms_set_default("xpxinv", MAT_CLASS_E, 1, "c");
    if (rc) return fit_failed(rc);
    // The estimable functions G X'X, snapped to integers; about the means
    // [1, m (I - H_s); 0, H_s] with H_s = G_ss C_ss from the centred block
    // (the raw product forms them as differences of a covariate's level
    // squared).
    std::vector<double> H((size_t)k * k);
    if ((rc = manova_coef_product(G.data(), k, k, XX.data(), k, k, H.data(), k))) return fit_failed(rc);
    if (about_means) {
        std::vector<double> Hs((size_t)k * k, 0.0);
        for (int i = 1; i < k; ++i)
            for (int j = 1; j < k; ++j) {
                neumaier_sum t;
                // The sum starts at 1 to leave out the constant, whose part is already removed by
                // the centring. Compensated summation limits the rounding error before the result
                // is snapped to integers.
                for (int q = 1; q < k; ++q) t.add(G[(size_t)i * k + q] * w->centred[(size_t)((f + q) * cn + f + j)]);
                Hs[(size_t)i * k + j] = t.value();
            }
        H[0] = 1.0;
        for (int j = 1; j < k; ++j) {
            neumaier_sum t;
            // For a kept column with no copy, H_s equals the identity and the entry is 0. If x2 =
            // x1 + 5 is dropped, with means 3 and 8, the entry for x2 is 3 (0 - 1) + 8 (1 - 0) =
            // 5: the constant takes up 5 times its coefficient.
            for (int i = 1; i < k; ++i) t.add(colmean[(size_t)i] * ((i == j ? 1.0 : 0.0) - Hs[(size_t)i * k + j]));
            H[(size_t)j] = t.value();
        }
        for (int i = 1; i < k; ++i) {
            H[(size_t)i * k] = 0.0;
            for (int j = 1; j < k; ++j) H[(size_t)i * k + j] = Hs[(size_t)i * k + j];
        }
    }
    if ((rc = anova_snap_integers(H.data(), k, k - 1))) return fit_failed(rc);
    matst.matrix_class = MAT_CLASS_EST;
    // The raw X'X stored earlier under this name is freed before the estimable functions take its
    // place.
    if (void *old = nobj_find_payload("mL", MAT_CLASS_EST)) nobj_free(old);
    if (!store("mL", MAT_SPARSE, H.data(), k, 0, k - 1, 0, k - 1)) return fit_failed(950);
    std::vector<double> B((size_t)k * p), E((size_t)p * p), Bc;
    if ((rc = manova_coef_product(G.data(), k, k, xty.data(), p, p, B.data(), p))) return fit_failed(rc);
    if (about_means) {
        // The slopes from the centred inverse and products, the constant
        // the responses' mean less the means' share; E from the centred
        // form, whose constant row is the mean itself.
        Bc.assign((size_t)k * p, 0.0);
        for (int j = 0; j < p; ++j) {
            for (int i = 1; i < k; ++i) {
                neumaier_sum t;
                for (int q = 1; q < k; ++q) t.add(G[(size_t)i * k + q] * xtyc[(size_t)q * p + j]);
                Bc[(size_t)i * p + j] = t.value();
            }
            // Row 0 of Bc is the plain mean of the response, while row 0 of B is the constant of
            // the raw model. With mean 10, slope 2 and covariate mean 3 they are 10 and 10 - 2 * 3
            // = 4. A constant that the sweep dropped stays 0 in B.
            Bc[(size_t)j] = xtyc[(size_t)j] / N;
            neumaier_sum c;
            c.add(Bc[(size_t)j]);
            for (int i = 1; i < k; ++i) c.add(-colmean[(size_t)i] * Bc[(size_t)i * p + j]);
            for (int i = 0; i < k; ++i)
                B[(size_t)i * p + j] = i == 0 ? (G[0] == 0 ? 0.0 : c.value()) : Bc[(size_t)i * p + j];
        }
    }
    matst.matrix_class = MAT_CLASS_E;
    if (!store("B", MAT_FULL, B.data(), p, 0, k - 1, 0, p - 1)) return fit_failed(950);
    if ((rc = ms_set_default("B", MAT_CLASS_E, 0, "r")) || (rc = dep_stripe(m, "B", 1))) return fit_failed(rc);
    // The coefficients and products must come from the same form: Bc belongs with xtyc and B with
    // xty. Pairing B with xtyc would combine a raw constant with slopes' products about the means.
    if ((rc = about_means ? manova_resid_sscp(sigma.data(), p, xtyc.data(), p, Bc.data(), p, k, p, E.data(), p)
                          : manova_resid_sscp(sigma.data(), p, xty.data(), p, B.data(), p, k, p, E.data(), p)))
        return fit_failed(rc);
    matst.matrix_class = MAT_CLASS_E;
    if (!store("E", MAT_SYMMETRIC, E.data(), p, 0, p - 1, 0, p - 1)) return fit_failed(950);
    if ((rc = dep_stripe(m, "E", 0)) || (rc = dep_stripe(m, "E", 1))) return fit_failed(rc);
    matst.matrix_class = MAT_CLASS_EST;
    return interp.break_flag ? fit_failed(1) : 0;
}

// e(b) and e(V) from "B" (its constant row given back the means), "E" and
// "xpxinv", and the stripe "colnames" (c1, c2, ... in each equation).
int post_b_v(manova10_model *m)
{
    const int64_t ms = ksettings.matsize;
    const int p = m->ndeps;
    // The lookups go by the class in this global, so it is switched for the three matrices and set
    // back on the failing path as well as on the normal one.
    matst.matrix_class = MAT_CLASS_E;
    matrix_handle hB, hE, hX;
    if (!mat_lookup("B", &hB) || !mat_lookup("E", &hE) || !mat_lookup("xpxinv", &hX)) {
        matst.matrix_class = MAT_CLASS_EST;
        return 950;
    }
    const int k = hB.rows;
    // If the responses were centred, the constant so far describes deviations. With mean 10, slope
    // 2 and covariate mean 3 it is -6, and adding 10 gives 4. Without centring ybar is 0 and
    // nothing changes.
    if (m->am.constant)
        for (int j = 0; j < p; ++j) mat_put_el(&hB, 0, j, mat_el(&hB, 0, j) + m->ybar[(size_t)j]);
    matst.matrix_class = MAT_CLASS_EST;
    // All equations share one coefficient vector, so k * p must fit in matsize and not just k: 150
    // coefficients for each of 3 responses need 450.
    if ((int64_t)k * p > ms) return err_report(908);
    if (hE.rows * hX.rows != hE.cols * hX.cols) return 9328;
    const int kp = k * p;
    std::vector<double> b((size_t)kp), V((size_t)kp * kp);
    // The coefficients are laid out response by response. With k = 4, coefficient 2 of response 1
    // (both from 0) is at 1 * 4 + 2 = 6; V and the "colnames" stripe follow the same order.
    for (int j = 0; j < p; ++j)
        for (int i = 0; i < k; ++i) b[(size_t)j * k + i] = mat_el(&hB, i, j);
    const double dfr = m->nobs - m->kept;
    for (int r = 0; r < p; ++r)
        for (int c = 0; c < p; ++c) {
            // V is the Kronecker product of E / dfr and the inverse: block (r, c) is the inverse
            // times s. With dfr 0 a positive residual product gives infinity and a zero one NaN;
            // both fail the test against MISS, and the block is filled with the missing value.
            const double s = mat_el(&hE, r, c) / dfr;
            const bool miss = !(s < MISS);
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < k; ++j) {
                    const double g = mat_el(&hX, i, j);
                    V[(size_t)(r * k + i) * kp + c * k + j] = miss || !(g < MISS) ? 8.98846567431158e307 : s * g;
                }
        }
    if (!store("_b", MAT_FULL, b.data(), kp, 0, 0, 0, kp - 1)) return 950;
    if (!store("VCE", MAT_SYMMETRIC, V.data(), kp, 0, kp - 1, 0, kp - 1)) return 950;
    if (m->am.constant)
        if (int rc = manova_post_centring(p, k, 0, hE, hX, dfr)) return rc;
    return interp.break_flag ? 1 : 0;
}

int post_macros(const manova10_model *m, syntax_ctx *ctx)
{
    const anova10_model *a = &m->am;
    std::string names;
    for (int32_t i = 0; i < a->nvars; ++i) names += (i ? " " : "") + std::string(est_var_name(a->vars[(size_t)i]));
    if (!names.empty())
        if (int rc = eret_set_macro("indepvars", names.c_str(), -1)) return rc;
    const std::vector<std::string> deps = manova10_dep_names(m);
    std::string dl;
    for (const std::string &d : deps) dl += (dl.empty() ? "" : " ") + d;
    if (int rc = eret_set_macro("depvars", dl.c_str(), -1)) return rc;
    const int k = a->constant + a->ncols, p = m->ndeps;
    // One name for each element of b, in its order: c1 to ck for the first response, then c1 to ck
    // again for the next, told apart by the equation name.
    ms_drop("colnames", MAT_EST_STRIPE_KIND, 0);
    ms_stripe *cn = ms_create("colnames", MAT_EST_STRIPE_KIND, k * p);
    if (!cn) return 950;
    for (int j = 0; j < p; ++j)
        for (int i = 1; i <= k; ++i)
            if (ms_append(cn, deps[(size_t)j].c_str(), 0, "", ("c" + std::to_string(i)).c_str())) return 950;
    est_post_weight_info(ctx);
    if (int rc = eret_set_macro("properties", "b_nonames V_nonames", -1)) return rc;
    if (int rc = eret_set_macro("estat_cmd", "manova_estat", -1)) return rc;
    if (int rc = eret_set_macro("predict", "manova_p", -1)) return rc;
    if (int rc = eret_set_macro("cmd", "manova", -1)) return rc;
    // Marks the results in memory as belonging to this command; a replay in run() requires this
    // value and otherwise ends with error 301.
    est.est_state = 25;
    est.est_fv_stripe_flag = 0;
    if (!a->cmdline.empty())
        if (int rc = eret_set_macro("cmdline", a->cmdline.c_str(), -1)) return rc;
    return 0;
}

// The command line is read twice. A first scan only finds where the variable and term lists end,
// so that the standard parser can take the weight, if, in and options from there; then the
// position goes back to the start and parse_model reads the lists in earnest.
int run()
{
    result_clear_all();
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    char *start = tok()->position;
    char *before;
    std::string t = next(&before);
    // An empty list, or one that opens with a word of the standard syntax, asks for a replay of
    // the stored model instead of a new fit.
    const bool fit = !(list_end(t) || name_is_syntax_word(t.c_str()));
    model_ptr m(nullptr, manova10_model_free);
    if (!fit) {
        if (t == "=") {
            err_print("at least one dependent variable required\n");
            return 198;
        }
        if (interp.by_phase != 0) {
            err_print("request may not be combined with by\n");
            return 190;
        }
        if (est.est_state != 25) return err_report(301);
        m.reset(manova10_model_load(nullptr));
        if (!m) return err_report(909);
        parse_ctx_point(tok(), before);
    } else {
        m.reset(manova10_model_new(nullptr));
        if (!m) return err_report(909);
        const char *args = start ? start : "";
        while (*args == ' ') ++args;
        m->am.cmdline = std::string("manova ") + args;
        while (!m->am.cmdline.empty() && m->am.cmdline.back() == ' ') m->am.cmdline.pop_back();
        while (!list_end(t)) t = next(&before);
        if (t != "=") {
            err_print("= required\n");
            return 198;
        }
        t = next(&before);
        while (!list_end(t)) t = next(&before);
        parse_ctx_point(tok(), before);
    }
    // A replay accepts options only, as the sample and the weights were settled when the model was
    // fitted.
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = fit ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW;
    ctx->if_setting = fit ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    ctx->in_setting = fit ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    ctx->by_setting = fit ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(tok(), ctx)) return rc;
    anova10_model *a = &m->am;
    if (fit) {
        // The terms must be read before they are classified, and classified before they are
        // ranked; the weight and option lookups that follow use the parsed syntax in ctx.
        parse_ctx_point(tok(), start);
        if (int rc = parse_model(m.get())) return rc;
        if (int rc = anova10_classify(a, ctx)) return rc;
        anova10_rank_terms(a);
        const bool aweighted = ctx->has_weight && opt_scale_switch(tok(), ctx, "scale", 2) == 1;
        a->aw_norm = !ctx->has_weight || aweighted ? 1 : 0;
        a->constant = opt_switch(tok(), ctx, "constant", 4, 1) == 1 ? 1 : 0;
    }
    char lbuf[140] = "";
    if (!opt_string_arg_raw(tok(), ctx, "level", 1, lbuf, sizeof lbuf)) return 9710;
    if (lbuf[0]) {
        double lv = 0;
        if (int rc = level_parse(&lv, lbuf, true)) return rc;
    }
    a->sstype = 1;
    const bool dev = opt_switch(tok(), ctx, "dev", 3, 1) == 1;
    if (fit) a->centre = dev ? 1 : 0;
    const bool output = opt_switch(tok(), ctx, "output", 1, 1) == 1;
    bool show = opt_switch(tok(), ctx, "manova", 4, 1) == 1;
    bool detail = opt_switch(tok(), ctx, "detail", 1, 0) == 1;
    // Both switches are looked up before being overridden, so that the leftover check below does
    // not see them as unknown options.
    if (!output) show = detail = false;
    if (int rc = opt_report_leftover(tok(), ctx)) return rc;
    const int64_t ms = ksettings.matsize;
    fit_work w;
    w.ms = ms;
    std::vector<double> eig;
    // A takes matsize squared doubles, about 5 MB at matsize 800, so running out of memory is
    // turned into error 909. A replay needs the space too, as work space for the table.
    try {
        w.A.assign((size_t)(ms * ms), 0.0);
        eig.assign((size_t)ms, 0.0);
    } catch (...) {
        return err_report(909);
    }
    if (fit) {
        if (int rc = esample_ensure()) return rc;
        double mean_w = 1;
        int rc = accumulate(m.get(), ctx, &w, &mean_w);
        // An empty or single-observation sample is reported and the results are cleared, but under
        // by the return is 0, so that one such group does not end the whole run.
        if (rc == 2000 || rc == 2001 || rc < 0) {
            if (rc < 0) rc = 2000;
            err_report(rc);
            eret_clear(0);
            return interp.by_phase != 0 ? 0 : rc;
        }
        if (rc) return rc;
        if ((rc = anova10_code_levels(a))) return rc;
        if (detail && (rc = anova10_level_listing(a, true, "mvn"))) return rc;
        if ((rc = renumber_columns(&m->am, m->ndeps, &w))) return rc;
        // This pass must follow renumber_columns, since centred uses the final column order. It is
        // made only for a constant together with a continuous variable; otherwise centred stays
        // empty and the raw products are used.
        if (a->constant && has_continuous(a) && (rc = accumulate(m.get(), ctx, &w, &mean_w, &w.centred))) return rc;
        if ((rc = fit_matrices(m.get(), &w))) return rc;
        // The fit has stored all it needs from A, which now serves as cleared work space for the
        // tests. They run before post_b_v, which alters the constant's row of B.
        std::fill(w.A.begin(), w.A.end(), 0.0);
        if ((rc = manova10_post_tests(m.get(), eig.data(), w.A.data()))) return fit_failed(rc);
        if ((rc = post_b_v(m.get()))) return fit_failed(rc);
        if ((rc = post_macros(m.get(), ctx))) return fit_failed(rc);
    } else if (detail) {
        if (int rc = anova10_level_listing(a, false, "mvn")) return rc;
    }
    if (interp.break_flag) return 1;
    if (!show) return 0;
    std::fill(w.A.begin(), w.A.end(), 0.0);
    return manova10_table(m.get(), w.A.data());
}

}  // namespace

int cmd_manova10(int) { return run(); }
