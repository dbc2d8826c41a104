// The test of anova terms that the current and the version-10 models
// share: the F test of the terms' partial sum of squares against the
// residual or an error term, its two-row table and its r() results. A
// generation G gives the model type, its stripe name and its hypothesis,
// SS-table, label and table-row routines.
//
// Only the test files include this header.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova_model.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/core/break_poll.h"

// cols has matsize entries. 0, 301, 908, 909, 950, 1 or the Break code.
template <class G>
int anova_term_test_with(const typename G::model *m, const anova_terms *term_req, const anova_terms *err, int32_t *cols)
{
    constexpr double missing = 0x1p1023;
    if (term_req->ngroups == 0) return 0;
    reg_results r{};
    int32_t k = 0;
    if (!reg_results_get(&r) || !nobj_find("regress", MAT_CLASS_EST, &k)) return err_report(301);
    if (m->matsize < k) return err_report(908);
    const ms_stripe *vns = ms_find_stripe(G::stripe, MAT_EST_STRIPE_KIND);
    const double mse = r.df_r > 0 ? r.rss / (double)r.df_r : 0.0;
    auto build = [&](const anova_terms *s, double *ss, double *F, int32_t *df) {
        std::vector<double> work;
        try {
            work.assign((size_t)m->matsize * (size_t)m->matsize, 0.0);
        } catch (...) {
            return err_report(909);
        }
        int32_t q = 0;
        if (int rc = G::test_matrices(m, s, &q, cols, work.data())) return rc;
        std::vector<double>().swap(work);
        return G::ss_table(mse, ss, F, df);
    };
    double ss, F;
    int32_t df;
    if (int rc = build(term_req, &ss, &F, &df)) return rc;
    double dss = r.rss;
    int64_t ddf = r.df_r;
    const bool with_error = err && err->ngroups > 0;
    if (with_error) {
        double ess, eF;
        int32_t edf;
        if (int rc = build(err, &ess, &eF, &edf)) return rc;
        F = df != 0 && edf != 0 && ess != 0 && ess < missing ? ((double)ss / df) / (ess / edf) : missing;
        dss = ess;
        ddf = edf;
    }
    std::string lines[4], elines[4];
    int w = std::max(10, G::spec_label_lines(term_req, vns, lines));
    if (with_error) w = std::max(w, G::spec_label_lines(err, vns, elines));
    if (interp_poll_break(winpoll.pollrate[1])) return 1;
    if (G::table_header(1, w + 1)) return 1;
    G::table_row(lines, df == 0 ? 0 : ss, F, df, ddf);
    if (with_error) G::table_row(elines, ddf == 0 ? 0 : dss, missing, ddf, 0);
    else G::table_row1("Residual", dss, missing, ddf, 0);
    const double values[5] = {ss, (double)df, dss, (double)ddf, F};
    for (int i = 0; i < 5; ++i) legacy_result_set(2 + i, values[i]);
    const char *names[5] = {"ss", "df", "rss", "df_r", "F"};
    for (int i = 0; i < 5; ++i) ret_set_scalar(names[i], values[i], -1);
    return interp_poll_break(winpoll.pollrate[1]) ? 1 : 0;
}
