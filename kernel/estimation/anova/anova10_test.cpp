// Term tests and the symbolic display of a version-10 anova model; see
// anova10_test.h.
#include "kernel/estimation/anova/anova10_test.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova10_hyp.h"
#include "kernel/estimation/anova/anova10_labels.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova10_table.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_test.h"
#include "kernel/estimation/regress/reg_results.h"
#include "kernel/estimation/results/legacy_results.h"
#include "kernel/estimation/results/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/disp.h"
#include "kernel/winhost/win_poll.h"

namespace {

constexpr double MISSING = 0x1p1023;

int32_t row_name(const anova10_model *m, int32_t j) { return m->constant ? j : j + 1; }

}  // namespace

int anova10_term_test(const anova10_model *m, const anova_terms *spec, const anova_terms *err, int32_t *cols)
{
    if (spec->ngroups == 0) return 0;
    reg_results r{};
    int32_t k = 0;
    if (!reg_results_get(&r) || !nobj_find("regress", MAT_CLASS_EST, &k)) return err_report(301);
    if (m->matsize < k) return err_report(908);
    const ms_stripe *vn = ms_find_stripe("vn", MAT_EST_STRIPE_KIND);
    const double mse = r.df_r > 0 ? r.rss / (double)r.df_r : 0.0;
    auto build = [&](const anova_terms *s, double *ss, double *F, int32_t *df) {
        std::vector<double> work;
        try {
            work.assign((size_t)m->matsize * (size_t)m->matsize, 0.0);
        } catch (...) {
            return err_report(909);
        }
        int32_t q = 0;
        if (int rc = anova10_term_test_matrices(m, s, &q, cols, work.data())) return rc;
        std::vector<double>().swap(work);
        return anova10_ss_table(mse, ss, F, df);
    };
    double ss, F;
    int32_t df;
    if (int rc = build(spec, &ss, &F, &df)) return rc;
    double dss = r.rss;
    int64_t ddf = r.df_r;
    const bool with_error = err && err->ngroups > 0;
    if (with_error) {
        double ess, eF;
        int32_t edf;
        if (int rc = build(err, &ess, &eF, &edf)) return rc;
        F = df != 0 && edf != 0 && ess != 0 && ess < MISSING ? ((double)ss / df) / (ess / edf) : MISSING;
        dss = ess;
        ddf = edf;
    }
    std::string lines[4], elines[4];
    int w = std::max(10, anova10_spec_label_lines(spec, vn, lines));
    if (with_error) w = std::max(w, anova10_spec_label_lines(err, vn, elines));
    win_poll(winpoll.pollrate[1]);
    if (interp.break_flag) return 1;
    if (anova10_table_header(1, w + 1)) return 1;
    anova10_table_row(lines, df == 0 ? 0 : ss, F, df, ddf);
    if (with_error) anova10_table_row(elines, ddf == 0 ? 0 : dss, MISSING, ddf, 0);
    else anova10_table_row1("Residual", dss, MISSING, ddf, 0);
    const double values[5] = {ss, (double)df, dss, (double)ddf, F};
    for (int i = 0; i < 5; ++i) legacy_result_set(2 + i, values[i]);
    const char *names[5] = {"ss", "df", "rss", "df_r", "F"};
    for (int i = 0; i < 5; ++i) ret_set_scalar(names[i], values[i], -1);
    win_poll(winpoll.pollrate[1]);
    return interp.break_flag ? 1 : 0;
}

int anova10_term_hyp_matrix(const anova10_model *m, const anova_terms *spec)
{
    const int64_t ms = m->matsize;
    std::vector<int32_t> cols;
    std::vector<double> work;
    try {
        cols.assign((size_t)ms, 0);
        work.assign((size_t)ms * (size_t)ms, 0.0);
    } catch (...) {
        return err_report(909);
    }
    int32_t q = 0;
    if (spec->ngroups > 0)
        if (int rc = anova10_term_test_matrices(m, spec, &q, cols.data(), work.data())) return rc;
    const ms_stripe *vn = ms_find_stripe("vn", MAT_EST_STRIPE_KIND);
    return anova_hyp_matrix_display(
        spec->ngroups > 0 ? "H" : "L", "L", work.data(), ms, spec->ngroups > 0 ? q : -1, cols.data(),
        [m](int32_t j) { return row_name(m, j); },
        [m, vn](int32_t c, std::string *lab) { anova10_column_label(m, c, vn, lab); });
}
