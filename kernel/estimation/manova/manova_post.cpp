// The overall and per-term multivariate tests of a manova fit.
#include "kernel/estimation/manova/manova_post.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "kernel/estimation/anova/anova10_hyp.h"
#include "kernel/estimation/anova/anova10_labels.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_hyp.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_constraints.h"
#include "kernel/estimation/manova/manova_hyp.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/estimation/manova/manova_stats.h"
#include "kernel/estimation/results/est_centred.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Runs the multivariate tests of a fitted model and posts them as estimation results. Both model
// generations go through the one template post_tests, which takes what differs between them from a
// traits struct, gen_cur or gen_v10. Control runs from the fit's scalars to the whole-model test
// and then to the terms in walk order; for a tested hypothesis, constraints are built first, then
// H and its eigenvalues, then the statistics. The buffers eig and work belong to the caller and
// are reused from one hypothesis to the next, so a term's eigenvalues must be posted before the
// next term is built. The current matrix class in matst is shared state too, and is put back to
// the estimation class after a store. A separate function at the end posts the centred variance.
constexpr uint8_t LEVEL_ERROR = 3;

std::string numbered(const char *stem, int g)
{
    // The buffer bounds the name: snprintf cuts a longer one short rather than overrun it. With
    // stem "stat" and g = 3 the result is "stat_3".
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s_%d", stem, g);
    return buf;
}

void paragraph(const std::string &kmcl) { disp_kmcl_at(LEVEL_ERROR, "{p}\n" + kmcl + "{p_end}\n"); }

// The first count eigenvalues as e(name), 1 x count, labelled r1 / c1 c2 ...
int post_eigvals(const char *name, const double *eig, int32_t count)
{
    // mat_store files the matrix under the current class, so the class is switched to e() here and
    // set back on both ways out; a return that skipped this would send later stores to the wrong
    // class.
    matst.matrix_class = MAT_CLASS_E;
    if (!mat_store(name, MAT_FULL, eig, count, 0, 0, 0, count - 1)) {
        matst.matrix_class = MAT_CLASS_EST;
        // A failed store drops the e() results as a whole, unlike a failed test, which leaves what
        // was posted before it. The code is 1 if Break was pressed, otherwise 950.
        eret_clear(0);
        return interp.break_flag ? 1 : 950;
    }
    int rc = ms_set_default(name, MAT_CLASS_E, 0, "r");
    if (!rc) rc = ms_set_default(name, MAT_CLASS_E, 1, "c");
    matst.matrix_class = MAT_CLASS_EST;
    return rc;
}

using terms_ptr = std::unique_ptr<anova_terms, void (*)(anova_terms *)>;

// "L" for the term at offset t; the tested column count in *n.
int term_constraints(const manova_model *m, int32_t t, double *work, int32_t *n)
{
    // Scratch for the column list, one slot per possible column. An allocation failure becomes
    // code 909 here, so no exception leaves the function.
    std::vector<int32_t> cols;
    try {
        cols.assign((size_t)m->am.matsize, 0);
    } catch (...) {
        return err_report(909);
    }
    // The owning pointer frees the term list on each return below, including a failed load.
    terms_ptr list(anova_terms_new2(&m->am), anova_terms_free);
    if (!list) return err_report(909);
    if (int rc = anova_term_load(&m->am, t, list.get())) return rc;
    return anova_term_test_matrices(&m->am, list.get(), n, cols.data(), work);
}

// "mH" for the term at offset t of a version-10 fit.
int term_constraints(const manova10_model *m, int32_t t, double *work, int32_t *n)
{
    // Same steps as the overload above with the version-10 loaders. The model's type picks the
    // overload, which lets post_tests call one name for both generations.
    std::vector<int32_t> cols;
    try {
        cols.assign((size_t)m->am.matsize, 0);
    } catch (...) {
        return err_report(909);
    }
    terms_ptr list(anova_terms_new(&m->am), anova_terms_free);
    if (!list) return err_report(909);
    if (int rc = anova10_term_load(&m->am, t, list.get())) return rc;
    return manova10_term_constraints(m, list.get(), n, cols.data(), work);
}

// What the two generations of the tests differ in.
struct gen_cur {
    using model = manova_model;
    static constexpr const char *stripe = "mvns";
    static constexpr const char *cons = "L";
    static constexpr const char *cons2 = "L2";
    static int32_t next(const model *m, int32_t t) { return anova_term_next(&m->am, t); }
    static int32_t errterm(const model *m, int32_t t) { return anova_term_errterm(&m->am, t); }
    static int32_t at(const model *m, int32_t k) { return anova_term_at(&m->am, k); }
    static std::string text(const model *m, int32_t t, const ms_stripe *v) { return manova_term_text(m, t, v); }
    // A term that another takes in whole has no hypothesis of its own (the
    // fit dropped its columns).
    static bool untested(const model *m, int32_t t) { return anova_term_absorber(&m->am, t) >= 0; }
    static std::vector<std::string> deps(const model *m) { return manova_dep_names(m); }
    static void scalars(const model *m)
    {
        // k counts the columns the fit kept, the constant included. With N = 50, k = 4, p = 2 and
        // a constant this posts rank 8, df_m 3 and df_r 46.
        const int32_t p = m->ndeps, k = m->kept;
        eret_set_scalar("N", m->nobs, -1);
        eret_set_scalar("k", k, -1);
        eret_set_scalar("rank", (double)k * p, -1);
        eret_set_scalar("df_m", k - m->am.constant, -1);
        eret_set_scalar("df_r", m->nobs - k, -1);
        eret_set_scalar("k_eq", p, -1);
    }
    // Equality passes here but not in gen_v10: with p = 3 and N - k = 3 this generation goes on to
    // the tests and version 10 stops with 506.
    static bool too_few_resid(double p, double dfr) { return p > dfr; }
    static int overall(double *w, int32_t ms, int32_t *rows, bool cons)
    {
        return manova_overall_constraints(w, ms, rows, cons);
    }
    // The fixed arguments send H to the e() class; the flag test is passed through, false for a
    // term that serves merely as an error term.
    static int hyp(double *eig, double *w, int32_t ms, int32_t *nu, int32_t *c, int32_t *r, const char *h, bool test,
                   const std::vector<std::string> &l)
    {
        return manova_hyp_build(eig, w, ms, nu, c, r, h, MAT_CLASS_E, test, false, l);
    }
    static int hyp_err(double *eig, double *w, int32_t ms, int32_t *nu, int32_t *ne, int32_t *c, int32_t *r,
                       const char *h, const std::vector<std::string> &l)
    {
        return manova_hyp_build_errterm(eig, w, ms, nu, ne, c, r, h, nullptr, MAT_CLASS_E, l);
    }
    static int tests(const char *s, const char *a, double nu_h, const double *eig, int32_t c, double p, double nu_e)
    {
        return manova_tests(s, a, MAT_CLASS_E, nu_h, eig, c, p, nu_e);
    }
};

// Must offer the same member names and signatures as gen_cur, since post_tests reaches them
// through G. The scalars differ: no e(k) and no e(rank) are posted.
struct gen_v10 {
    using model = manova10_model;
    static constexpr const char *stripe = "mvn";
    static constexpr const char *cons = "mH";
    static constexpr const char *cons2 = "mH2";
    static int32_t next(const model *m, int32_t t) { return anova10_model_term_next(&m->am, t); }
    static int32_t errterm(const model *m, int32_t t) { return anova10_term_errterm(&m->am, t); }
    static int32_t at(const model *m, int32_t k) { return anova10_term_at(&m->am, k); }
    static std::string text(const model *m, int32_t t, const ms_stripe *v) { return manova10_term_text(m, t, v); }
    // A version-10 variable is of one kind in every term: none takes
    // another in whole.
    static bool untested(const model *, int32_t) { return false; }
    static std::vector<std::string> deps(const model *m) { return manova10_dep_names(m); }
    static void scalars(const model *m)
    {
        eret_set_scalar("N", m->nobs, -1);
        eret_set_scalar("df_m", m->kept - m->am.constant, -1);
        eret_set_scalar("df_r", m->nobs - m->kept, -1);
        eret_set_scalar("k_eq", m->ndeps, -1);
    }
    static bool too_few_resid(double p, double dfr) { return p >= dfr; }
    static int overall(double *w, int32_t ms, int32_t *rows, bool cons)
    {
        return manova10_overall_constraints(w, ms, rows, cons);
    }
    static int hyp(double *eig, double *w, int32_t ms, int32_t *nu, int32_t *c, int32_t *r, const char *h, bool test,
                   const std::vector<std::string> &l)
    {
        return manova10_hyp_build(eig, w, ms, nu, c, r, h, MAT_CLASS_E, test, false, l);
    }
    static int hyp_err(double *eig, double *w, int32_t ms, int32_t *nu, int32_t *ne, int32_t *c, int32_t *r,
                       const char *h, const std::vector<std::string> &l)
    {
        return manova10_hyp_build_errterm(eig, w, ms, nu, ne, c, r, h, nullptr, MAT_CLASS_E, l);
    }
    static int tests(const char *s, const char *a, double nu_h, const double *eig, int32_t c, double p, double nu_e)
    {
        return manova10_tests(s, a, MAT_CLASS_E, nu_h, eig, c, p, nu_e);
    }
};

template <class G>
void term_failure(const typename G::model *m, int32_t t, const ms_stripe *vns)
{
    paragraph("failure for model term " + kmcl_escape(G::text(m, t, vns)) + "\n");
}

template <class G>
int post_tests(const typename G::model *m, double *eig, double *work)
{
    const auto &a = m->am;
    // Checked before anything is posted, so a 9325 return leaves e() as it was.
    if (a.sstype != 1) return 9325;
    const int32_t p = m->ndeps, k = m->kept, ms = a.matsize;
    const double N = m->nobs;
    // Posted ahead of the degrees-of-freedom check, so the sizes remain in e() even when the model
    // is then refused with 506.
    G::scalars(m);
    if (G::too_few_resid((double)p, N - k)) {
        err_report(506);
        paragraph("insufficient residual degrees of freedom for this multivariate model\n");
        return 506;
    }
    // A model without terms (the dependent variables' means alone) has no
    // hypothesis to test: the fit stands with its residual results only.
    if (a.nterms == 0) return 0;
    const std::vector<std::string> deps = G::deps(m);
    matst.matrix_class = MAT_CLASS_EST;

    // The whole model.
    int32_t nu_h = 0, count = 0, rank = 0;
    {
        std::vector<int32_t> rows;
        try {
            rows.assign((size_t)ms, 0);
        } catch (...) {
            return err_report(909);
        }
        // The constraints for the whole model go in first, and the build of H_m then fills eig,
        // nu_h, count and rank. A 506 and an empty hypothesis (nu_h of 0) are reported the same
        // way; other codes, such as a memory failure or Break, pass up without the paragraph.
        int rc = G::overall(work, ms, rows.data(), a.constant != 0);
        if (!rc) rc = G::hyp(eig, work, ms, &nu_h, &count, &rank, "H_m", true, deps);
        if (rc == 506 || (!rc && nu_h <= 0)) {
            paragraph("failure for overall model\n");
            return 506;
        }
        if (rc) return rc;
    }
    // The rank that comes back with the whole-model H is held against the number of dependent
    // variables. With p = 3 and rank 2 one of them depends linearly on the others, and the term
    // tests are not attempted.
    if (rank < p) {
        err_report(506);
        paragraph("dependent variables are collinear\n");
        return 506;
    }
    // The hypothesis degrees of freedom are taken from the kept columns less the constant, not
    // from nu_h: k = 4 with a constant gives 3.
    if (int rc = G::tests("stat_m", "aux_m", k - a.constant, eig, count, rank, N - k)) return rc;
    if (int rc = post_eigvals("eigvals_m", eig, count)) return rc;

    // Every term in walk order.
    int g = 0;
    for (int32_t t = G::next(m, -1); t >= 0; t = G::next(m, t)) {
        // Counted before the untested terms are skipped, so the suffix is the term's place in the
        // walk. The table numbers its rows the same way when it looks up df_# and stat_#; moving
        // this below the skip would pair rows with the wrong results.
        ++g;
        if (interp_poll_break(100)) return interp.break_flag;
        const ms_stripe *vns = ms_find_stripe(G::stripe, MAT_EST_STRIPE_KIND);
        const std::string text = G::text(m, t, vns);
        if (!text.empty()) eret_set_macro(numbered("term", g).c_str(), text.c_str(), -1);
        if (G::untested(m, t)) {
            // A zero is posted rather than nothing, so the numbering of df_# has no gap. No H,
            // statistics or eigenvalues follow for such a term.
            eret_set_scalar(numbered("df", g).c_str(), 0, -1);
            continue;
        }
        // The value -1 means the residual is the denominator and -2 that the term is itself an
        // error term without a test. Anything else is the index of the term to test against, which
        // G::at turns into an offset.
        const int32_t err = G::errterm(m, t);
        const std::string hname = numbered("H", g);
        int32_t n = 0;
        // Cleared for each term so that counts left by the previous hypothesis cannot satisfy the
        // checks below.
        nu_h = count = rank = 0;
        if (err == -1 || err == -2) {
            const bool test = err == -1;
            int rc = term_constraints(m, t, work, &n);
            if (!rc) rc = G::hyp(eig, work, ms, &nu_h, &count, &rank, hname.c_str(), test, deps);
            if (test) {
                if (rc == 506 || (!rc && (nu_h <= 0 || count <= 0 || rank <= 0))) {
                    term_failure<G>(m, t, vns);
                    return 506;
                }
                if (rc) return rc;
                if (int rc2 = G::tests(numbered("stat", g).c_str(), numbered("aux", g).c_str(), nu_h, eig, count,
                                       rank, N - k))
                    return rc2;
            } else if (rc) {
                // An error term on its own gets no failure paragraph, and a zero nu_h is accepted;
                // it is posted below as the degrees of freedom.
                return rc;
            }
        } else {
            const int32_t et = G::at(m, err);
            const std::string etext = et >= 0 ? G::text(m, et, vns) : std::string();
            if (!etext.empty()) eret_set_macro(numbered("errorterm", g).c_str(), etext.c_str(), -1);
            int32_t nu_e = 0;
            // The error term's constraints are built first, under the same name the tested term
            // will use. An index that matches no term gives 9320.
            int rc = et >= 0 ? term_constraints(m, et, work, &n) : 9320;
            if (!rc) {
                // Moves the error term's constraints aside so that building the tested term's does
                // not overwrite them; the build of H then has both sets. An earlier second matrix
                // is freed first, because the rename needs its name.
                if (void *old = nobj_find_payload(G::cons2, MAT_CLASS_EST)) nobj_free(old);
                if (void *l = nobj_find_payload(G::cons, MAT_CLASS_EST)) nobj_rename(l, G::cons2);
                rc = term_constraints(m, t, work, &n);
            }
            if (!rc) rc = G::hyp_err(eig, work, ms, &nu_h, &nu_e, &count, &rank, hname.c_str(), deps);
            // The denominator must exceed the number of dependent variables strictly: with p = 2,
            // nu_e = 2 is refused and nu_e = 3 passes.
            if (!(rc == 0 && nu_h > 0 && nu_e > p && count > 0 && rank > 0)) {
                // The denominator paragraph follows only the failures of
                // the tests themselves, not memory or Break.
                if (rc == 0 || rc == 506) {
                    term_failure<G>(m, t, vns);
                    if (nu_e <= p) paragraph("insufficient denominator degrees of freedom\n");
                    return 506;
                }
                return rc;
            }
            if (int rc2 = G::tests(numbered("stat", g).c_str(), numbered("aux", g).c_str(), nu_h, eig, count, rank,
                                   nu_e))
                return rc2;
        }
        // Reached by tested terms and pure error terms alike, but after the statistics, so a term
        // that failed has no df_#.
        eret_set_scalar(numbered("df", g).c_str(), nu_h, -1);
        // Pure error terms were built without a test, so they have no eigenvalues to post.
        if (err != -2)
            if (int rc = post_eigvals(numbered("eigvals", g).c_str(), eig, count)) return rc;
    }
    // A last poll, so that a Break pressed during the final term is still returned to the caller.
    return interp_poll_break(100);
}

} // namespace

std::string manova_term_text(const manova_model *m, int32_t t, const ms_stripe *vns)
{
    return anova_term_text(&m->am, t, vns);
}

std::string manova10_term_text(const manova10_model *m, int32_t t, const ms_stripe *vn)
{
    return anova10_term_text(&m->am, t, vn);
}

int manova_post_tests(const manova_model *m, double *eig, double *work) { return post_tests<gen_cur>(m, eig, work); }

int manova10_post_tests(const manova10_model *m, double *eig, double *work)
{
    return post_tests<gen_v10>(m, eig, work);
}

int manova_post_centring(int p, int k, int cons, const matrix_handle &hE, const matrix_handle &hX, double dfr)
{
    // Sizes that do not match, a single column or a dfr that is not positive end the work quietly
    // with 0. Writing !(dfr > 0) also catches a NaN, which dfr <= 0 would let through.
    if (k < 2 || hX.rows != k || hX.cols != k || hE.rows != p || hE.cols != p || !(dfr > 0)) return 0;
    std::vector<double> G, S;
    try {
        G.assign((size_t)k * k, 0.0);
        S.assign((size_t)p * p, 0.0);
    } catch (...) {
        return err_report(909);
    }
    // Copies the inverse to a plain row-major array. The index is widened to size_t before the
    // multiplication, so a large k does not overflow an int.
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) G[(size_t)i * k + j] = mat_el(&hX, i, j);
    // Dividing the residual cross-products by dfr gives the residual covariance: an entry of 92
    // with dfr = 46 becomes 2.
    for (int a = 0; a < p; ++a)
        for (int c = 0; c < p; ++c) S[(size_t)a * p + c] = mat_el(&hE, a, c) / dfr;
    const int rc = est_centring_post_about_means(p, k, cons, G.data(), k, S.data());
    // A 909 is given its message here; other codes are handed back as they came.
    return rc == 909 ? err_report(909) : rc;
}
