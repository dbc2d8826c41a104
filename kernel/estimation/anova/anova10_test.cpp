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
#include "kernel/estimation/anova/anova_test_core.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Runs the tests of term sets on a version-10 model and displays their hypothesis symbolically.
// anova10_term_test hands the work to the shared template anova_term_test_with, which reaches the
// version-10 matrices, sums of squares, labels and table rows through the static members of
// test_gen_v10. anova10_term_hyp_matrix calls the same matrix builder itself and passes the
// numbers on with callbacks that name rows and columns. Both paths go through the stored matrices
// "L", the basis, and "H", the hypothesis built from it.
int32_t row_name(const anova10_model *m, int32_t j) { return m->constant ? j : j + 1; }

// What the shared term test needs of the version-10 model.
struct test_gen_v10 {
    using model = anova10_model;
    static constexpr const char *stripe = "vn";
    static int test_matrices(const model *m, const anova_terms *s, int32_t *q, int32_t *cols, double *work)
    {
        return anova10_term_test_matrices(m, s, q, cols, work);
    }
    // The sums of squares come from the stored matrix "H", so test_matrices must have run for the
    // same terms first. anova_ss_table would read "L", which holds the basis in this model.
    static int ss_table(double mse, double *ss, double *F, int32_t *df) { return anova10_ss_table(mse, ss, F, df); }
    static int spec_label_lines(const anova_terms *s, const ms_stripe *v, std::string l[4])
    {
        return anova10_spec_label_lines(s, v, l);
    }
    static int table_header(int sstype, int w) { return anova10_table_header(sstype, w); }
    static int table_row(const std::string l[4], double ss, double F, int64_t df, int64_t dd)
    {
        return anova10_table_row(l, ss, F, df, dd);
    }
    static int table_row1(const char *l, double ss, double F, int64_t df, int64_t dd)
    {
        return anova10_table_row1(l, ss, F, df, dd);
    }
};

}  // namespace

int anova10_term_test(const anova10_model *m, const anova_terms *term_req, const anova_terms *err, int32_t *cols)
{
    return anova_term_test_with<test_gen_v10>(m, term_req, err, cols);
}

int anova10_term_hyp_matrix(const anova10_model *m, const anova_terms *term_req)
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
    // The build replaces the stored "H" and returns its own code on failure, before anything is
    // shown. Without a term it is skipped, so "H" stays as it was and work stays zero.
    if (term_req->ngroups > 0)
        if (int rc = anova10_term_test_matrices(m, term_req, &q, cols.data(), work.data())) return rc;
    const ms_stripe *vn = ms_find_stripe("vn", MAT_EST_STRIPE_KIND);
    // The build leaves in cols just the columns whose basis rows are not all zero: tested columns
    // 3, 4, 5 with a zero row 4 become 3, 5 and q = 2. For these row_name gives 3 and 5 with a
    // constant, 4 and 6 without.
    return anova_hyp_matrix_display(
        term_req->ngroups > 0 ? "H" : "L", "L", work.data(), ms, term_req->ngroups > 0 ? q : -1, cols.data(),
        [m](int32_t j) { return row_name(m, j); },
        [m, vn](int32_t c, std::string *lab) { anova10_column_label(m, c, vn, lab); });
}
